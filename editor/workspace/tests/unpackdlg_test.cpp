// The unpack dialog: a wait notice while the package is unpacked, ending with the result.
#include "scripteduser.h"
#include "testfiles.h"
#include "unpackdlg.h"
#include "zipbuilder.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test its own temporary directory and scripted user, so real archives are unpacked on
// disk while prompts are recorded in m_user instead of waiting for an answer.
class UnpackDlgTest : public ::testing::Test
{
protected:
    QString zipPath(const QString &name = QStringLiteral("T100.zip")) const { return m_tmp.filePath(name); }
    QString folder() const { return m_tmp.path() + QStringLiteral("/T100/"); }

    QTemporaryDir m_tmp;
    ScopedUser m_user;
};

TEST_F(UnpackDlgTest, EndsWithTheUnpackResult)
{
    const UnpackDelays fast{5, 5, 5};
    ASSERT_TRUE(makeZip(zipPath(), {{"frameini.ini", "ini"}}));
    // Nothing here closes the dialog: exec() returns when the dialog ends itself, so the return
    // value carries the unpack result.
    UnpackDlg good(zipPath(), folder(), QStringLiteral("www.maker.test"), nullptr, fast);
    EXPECT_EQ(good.exec(), QDialog::Accepted);
    EXPECT_EQ(readFile(folder() + "frameini.ini"), QByteArray("ini"));
    EXPECT_TRUE(m_user.prompter.asked.isEmpty());

    // The folder already exists from the first half, so what makes this run end in Rejected is the
    // unreadable archive.
    ASSERT_TRUE(writeFile(zipPath("bad.zip"), "not a zip"));
    UnpackDlg bad(zipPath("bad.zip"), folder(), QStringLiteral("www.maker.test"), nullptr, fast);
    EXPECT_EQ(bad.exec(), QDialog::Rejected);
    ASSERT_EQ(m_user.prompter.asked.size(), 1);
    EXPECT_TRUE(m_user.prompter.asked[0].text.contains(QStringLiteral("打开数据包失败!")));
    EXPECT_TRUE(m_user.prompter.asked[0].text.contains(QStringLiteral("www.maker.test")));
}

TEST_F(UnpackDlgTest, CreatesAMissingTemplateFolder)
{
    ASSERT_TRUE(makeZip(zipPath(), {{"frameini.ini", "ini"}}));
    // Guards the last check: the folder is absent here, so a directory found afterwards was made
    // by the dialog.
    ASSERT_FALSE(QFileInfo::exists(folder()));
    UnpackDlg dlg(zipPath(), folder(), QStringLiteral("www.maker.test"), nullptr, UnpackDelays{1, 1, 1});
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(folder()).isDir());
}

} // namespace
