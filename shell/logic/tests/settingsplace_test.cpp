// Where the settings dialog's values go: the program folder's "param.ini" when it can be
// written, else a per-user copy in the user's configuration folder, which is read first from
// then on; and the answer when neither can be written. "/proc/" stands for a program folder
// nobody may write into (the tests may run as root, whom file permissions do not stop).
#include "profile.h"
#include "settingsplace.h"
#include "setupsettings.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SettingsPlaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        m_config = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(tmp.path() + "/config"));
        Profile::forgetAll();
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", m_config);
        Profile::forgetAll();
    }
    QTemporaryDir tmp;

private:
    QByteArray m_config;
};

TEST_F(SettingsPlaces, AWritableProgramFolderKeepsTheSettings)
{
    const QString prog = tmp.path() + "/prog/";
    ASSERT_TRUE(QDir().mkpath(prog));
    ASSERT_TRUE(writeFile(prog + "param.ini", "[main]\r\nweb=shop\r\n"));
    EXPECT_TRUE(SetupSettings::apply(prog, tmp.path() + "/data/", 90));
    EXPECT_FALSE(QFileInfo::exists(SettingsPlace::userFile()));
    Profile::forgetAll();
    const ProgramSettings p = SettingsPlace::read(prog);
    EXPECT_EQ(p.workpath, tmp.path() + "/data/");
    EXPECT_EQ(p.reservedday, 90);
    EXPECT_EQ(p.web, QStringLiteral("shop"));
}

TEST_F(SettingsPlaces, AProgramFolderNobodyMayWriteLeavesThemInAPerUserCopyReadFirst)
{
    const QString prog = QStringLiteral("/proc/");
    EXPECT_EQ(SettingsPlace::userFolder(), tmp.path() + "/config/lumivane/");
    EXPECT_TRUE(SetupSettings::apply(prog, tmp.path() + "/data/", 120));
    ASSERT_TRUE(QFileInfo::exists(tmp.path() + "/config/lumivane/param.ini"));
    Profile::forgetAll();
    ProgramSettings p = SettingsPlace::read(prog);
    EXPECT_EQ(p.workpath, tmp.path() + "/data/");
    EXPECT_EQ(p.reservedday, 120);

    // Changed again: the per-user copy keeps them, also over a writable program folder's file.
    const QString prog2 = tmp.path() + "/prog2/";
    ASSERT_TRUE(QDir().mkpath(prog2));
    ASSERT_TRUE(writeFile(prog2 + "param.ini", "[main]\r\nworkpath=/old/\r\nreservedday=30\r\n"));
    EXPECT_EQ(SettingsPlace::write(prog2, SettingsPlace::read(prog)), SettingsPlace::Written::UserFolder);
    Profile::forgetAll();
    p = SettingsPlace::read(prog2);
    EXPECT_EQ(p.workpath, tmp.path() + "/data/");
    EXPECT_EQ(p.reservedday, 120);
}

TEST_F(SettingsPlaces, NowhereToWriteIsSaid)
{
    qputenv("XDG_CONFIG_HOME", "/proc/nowhere");
    ProgramSettings p;
    p.workpath = tmp.path() + "/data/";
    EXPECT_EQ(SettingsPlace::write(QStringLiteral("/proc/"), p), SettingsPlace::Written::Nowhere);
    EXPECT_FALSE(SetupSettings::apply(QStringLiteral("/proc/"), tmp.path() + "/data/", 60));
    EXPECT_TRUE(SettingsPlace::notSavedMessage("/proc/").contains("/proc/nowhere/lumivane/"));
}

} // namespace
