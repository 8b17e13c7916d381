// The program's parameters from "param.ini" and "ver_ctrl.ini", and the server addresses built
// from them.
#include "gbk.h"
#include "programsettings.h"
#include "testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ProgramSettings, MissingFilesGiveTheDefaultsAndAreNotCreated)
{
    QTemporaryDir dir;
    const QString programDir = dir.path() + u'/';
    const ProgramSettings p = ProgramSettings::read(programDir);
    EXPECT_EQ(p.programDir, programDir);
    EXPECT_EQ(p.title, QStringLiteral("精彩生活--尽在KovelLumivane!"));
    EXPECT_EQ(p.vertitle, QStringLiteral("Kovel--Lumivane数码影印系统5.5.5.15"));
    EXPECT_EQ(p.web, QString());
    EXPECT_EQ(p.webport, 80);
    EXPECT_EQ(p.httpport, 80);
    EXPECT_EQ(p.workpath, QString());
    EXPECT_EQ(p.reservedday, 60);
    EXPECT_EQ(p.makerweb, QStringLiteral("www.lumivane.com"));
    EXPECT_EQ(p.updateDate, QStringLiteral("2018-11-08"));
    EXPECT_EQ(p.applysize, 0);
    EXPECT_EQ(p.storeid, QStringLiteral("1"));
    EXPECT_EQ(p.storepassword, QStringLiteral("kovel"));
    EXPECT_EQ(p.webServer().base(), QStringLiteral("http://"));
    EXPECT_FALSE(QFile::exists(ProgramSettings::paramPath(programDir)));
    EXPECT_FALSE(QFile::exists(ProgramSettings::versionPath(programDir)));
}

TEST(ProgramSettings, ReadsEveryKeyInGbk)
{
    QTemporaryDir dir;
    const QString programDir = dir.path() + u'/';
    ASSERT_TRUE(
        writeFile(programDir + "param.ini",
                  gbk::encode(QStringLiteral("[main]\r\ntitle=欢迎光临\r\nvertitle=版本 1.0\r\nweb=shop.example\r\n"
                                             "webport=70000\r\nhttpport=8080\r\nworkpath=/data/lumivane\r\n"
                                             "reservedday=90\r\nmakerweb=www.maker.test\r\napplysize=1\r\n"
                                             "storeid=7\r\nstorepassword=secret\r\n"))));
    ASSERT_TRUE(writeFile(programDir + "ver_ctrl.ini", "[version_control]\r\nupdate=2019-1-20\r\n"));
    const ProgramSettings p = ProgramSettings::read(programDir);
    EXPECT_EQ(p.title, QStringLiteral("欢迎光临"));
    EXPECT_EQ(p.vertitle, QStringLiteral("版本 1.0"));
    EXPECT_EQ(p.web, QStringLiteral("shop.example"));
    EXPECT_EQ(p.webport, 70000 & 0xffff); // a 16-bit value
    EXPECT_EQ(p.httpport, 8080);
    EXPECT_EQ(p.workpath, QStringLiteral("/data/lumivane/"));
    EXPECT_EQ(p.reservedday, 90);
    EXPECT_EQ(p.makerweb, QStringLiteral("www.maker.test"));
    EXPECT_EQ(p.updateDate, QStringLiteral("2019-1-20"));
    EXPECT_EQ(p.applysize, 1);
    EXPECT_EQ(p.storeid, QStringLiteral("7"));
    EXPECT_EQ(p.storepassword, QStringLiteral("secret"));
    EXPECT_EQ(p.webServer().base(), QStringLiteral("http://shop.example:8080"));
    EXPECT_EQ(p.formServer().base(), QStringLiteral("http://shop.example:4464"));
}

// httpport does not wrap as webport does. Its range has to be checked on the full number, or 70000
// would pass as 4464.
TEST(ProgramSettings, HttpPortOutsideThePortRangeIsTheDefault)
{
    QTemporaryDir dir;
    const QString programDir = dir.path() + u'/';
    // The first three values lie outside 1 to 65535, and the last text has no httpport key at all.
    for (const char *text : {"[main]\r\nhttpport=0\r\n", "[main]\r\nhttpport=70000\r\n", "[main]\r\nhttpport=-5\r\n",
                             "[main]\r\nweb=x\r\n"}) {
        // Each round rewrites the same path, so read has to pick up the new contents and not those
        // of the round before.
        ASSERT_TRUE(writeFile(programDir + "param.ini", text));
        EXPECT_EQ(ProgramSettings::read(programDir).httpport, 80) << text;
    }
}

TEST(ServerAddress, OnePortRule)
{
    struct Case
    {
        int port;
        const char *base;
    };
    // A suffix appears for ports from 1 to 65535 other than 80. The values 0, -1 and 70000 give
    // the same address as 80, and 65535 is the last that is written out.
    const Case cases[] = {{80, "http://shop.example"},    {8080, "http://shop.example:8080"},
                          {0, "http://shop.example"},     {-1, "http://shop.example"},
                          {70000, "http://shop.example"}, {65535, "http://shop.example:65535"}};
    for (const Case &c : cases) {
        const ServerAddress a(QStringLiteral("shop.example"), c.port);
        EXPECT_EQ(a.base(), QString::fromLatin1(c.base)) << c.port;
        // The path brings its own leading slash, so it is appended to the base as it stands.
        EXPECT_EQ(a.url(QStringLiteral("/zadadirud/help/index.htm")),
                  QString::fromLatin1(c.base) + QStringLiteral("/zadadirud/help/index.htm"));
    }
}

} // namespace
