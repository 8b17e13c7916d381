// One process with every library loaded, as Atrium runs: the prompter a program installs is the
// one the libraries ask, and the profile cache they write through is the program's.
#include "cframemainwnd.h"
#include "cupfilewnd.h"
#include "profile.h"
#include "programsettings.h"
#include "scripteduser.h"
#include "tempdatadir.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessState, TheLibrariesShareTheProgramsPrompterAndProfileCache)
{
    TempDataDir data;
    ASSERT_TRUE(data.isValid());
    ScopedUser user;
    QWidget parent;
    CFrameMainWnd frame;
    ProgramSettings settings;
    settings.workpath = data.data();
    settings.programDir = data.base() + u'/';
    frame.SetSettings(settings);
    frame.init(&parent, {});

    // The editor library asks the prompter this program installed.
    const quint64 persisted = Profile::persistCount();
    ASSERT_TRUE(frame.OpenAnProduct(QStringLiteral("P01"), QStringLiteral("20190107123"), 6, 4, QStringLiteral("T9"),
                                    QStringLiteral("冲印"), QStringLiteral("0001"), QStringLiteral("print"),
                                    QString()));
    frame.SaveEditData();
    ASSERT_EQ(user.prompter.asked.size(), 1);
    EXPECT_EQ(user.prompter.asked[0].text, QStringLiteral("编辑数据保存成功!"));

    // Its writes went through the program's own profile cache: counted here, and read here
    // without looking at the disk again.
    EXPECT_GT(Profile::persistCount(), persisted);
    EXPECT_EQ(Profile::readString(data.orderIndex(QStringLiteral("2019-1-7")), QStringLiteral("1"),
                                  QStringLiteral("runnumber")),
              QStringLiteral("20190107123"));

    // The upload queue library lives in the same process.
    CUpFileWnd queue;
    queue.SetDataPath(data.data());
    EXPECT_EQ(queue.dataPath(), data.data());
}

} // namespace
