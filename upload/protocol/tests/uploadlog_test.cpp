// The upload log: one GBK line per entry with the local time after the message, appended only,
// whole lines when several threads write; and the local MD5 of a file, at once or as a stream.
#include "filemd5.h"
#include "gbk.h"
#include "testfiles.h"
#include "uploadlog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class UploadLogFile : public ::testing::Test
{
protected:
    QString dataDir() const { return m_tmp.path() + u'/'; }
    QTemporaryDir m_tmp;
};

TEST_F(UploadLogFile, MessageThenDateAndTimeWithoutLeadingZeros)
{
    const UploadLog log(dataDir());
    EXPECT_EQ(log.path(), dataDir() + QStringLiteral("log.txt"));
    const QDateTime before = QDateTime::currentDateTime();
    log.write(QStringLiteral("开始ftp上传:/home/a/订单.zip"));
    const QDateTime after = QDateTime::currentDateTime();

    const QByteArray bytes = readFile(log.path());
    EXPECT_TRUE(bytes.startsWith(gbk::encode(QStringLiteral("开始ftp上传:/home/a/订单.zip"))));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QString line = gbk::decode(bytes);
    const QRegularExpressionMatch m =
        QRegularExpression(
            QStringLiteral("^开始ftp上传:/home/a/订单\\.zip(\\d+)-(\\d+)-(\\d+):(\\d+) (\\d+) (\\d+)\r\n$"))
            .match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(m.captured(i) == u"0" || !m.captured(i).startsWith(u'0')) << m.captured(i).toStdString();
    const QDateTime stamp(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                          QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()));
    EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
    EXPECT_LE(stamp, after);
}

TEST_F(UploadLogFile, AppendsToWhatIsThere)
{
    ASSERT_TRUE(writeFile(dataDir() + QStringLiteral("log.txt"), "earlier line\r\n"));
    UploadLog(dataDir()).write(QStringLiteral("文件长度不匹配"));
    UploadLog(dataDir()).write(QStringLiteral("上传过程异常"));
    const QStringList lines =
        gbk::decode(readFile(dataDir() + QStringLiteral("log.txt"))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("earlier line"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("文件长度不匹配")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("上传过程异常")));
    EXPECT_TRUE(lines[3].isEmpty());
}

TEST_F(UploadLogFile, WritesNothingWithoutADataDirectory)
{
    UploadLog().write(QStringLiteral("x")); // no path: nothing, no crash
    UploadLog(dataDir() + QStringLiteral("missing/")).write(QStringLiteral("x"));
    EXPECT_TRUE(QDir(m_tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(UploadLogFile, LinesOfSeveralThreadsStayWhole)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([this, t] {
            const UploadLog log(dataDir());
            for (int i = 0; i < kLines; ++i)
                log.write(QStringLiteral("线程%1第%2行:").arg(t).arg(i) + QString(200, u'x'));
        });
    for (std::thread &w : writers)
        w.join();
    const QStringList lines =
        gbk::decode(readFile(dataDir() + QStringLiteral("log.txt"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kThreads * kLines);
    const QRegularExpression whole(QStringLiteral("^线程\\d第\\d+行:x{200}\\d+-\\d+-\\d+:\\d+ \\d+ \\d+$"));
    for (const QString &line : lines)
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

TEST(FileMd5, DigestsOfTheReferenceSuiteAndOfChunkBoundaries)
{
    QTemporaryDir tmp;
    const struct
    {
        QByteArray data;
        const char *md5;
    } suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto &c : suite) {
        const QString path = tmp.filePath(QStringLiteral("s.bin"));
        ASSERT_TRUE(writeFile(path, c.data));
        EXPECT_EQ(filemd5::of(path), QLatin1String(c.md5)) << c.data.constData();
    }
    for (const qsizetype size : {1023, 1024, 1025, 3 * 1024, 1 << 20}) {
        const QByteArray data = randomBytes(size, quint32(size));
        const QString path = tmp.filePath(QStringLiteral("b.bin"));
        ASSERT_TRUE(writeFile(path, data));
        EXPECT_EQ(filemd5::of(path), QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex()) << size;
    }
    EXPECT_TRUE(filemd5::of(tmp.filePath(QStringLiteral("none.bin"))).isEmpty());
    EXPECT_TRUE(filemd5::of(tmp.path()).isEmpty()); // a folder is no file
}

} // namespace
