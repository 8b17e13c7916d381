// Start-up decisions without a real screen: screen size, date, single instance,
// command line, and the title strip's layout and button rule.
#include "atriumoptions.h"
#include "defaultanswers.h"
#include "gbk.h"
#include "prompter.h"
#include "scripteduser.h"
#include "startupchecks.h"
#include "titlestrip.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One screen size and whether start-up may go on; `starts` false also means that the user must see
// the message box.
struct ScreenCase
{
    int w, h;
    bool starts;
};
// GoogleTest finds this overload through the namespace of ScreenCase, so a failure names the size,
// such as "1280x720", instead of dumping the bytes of the struct.
void PrintTo(const ScreenCase &c, std::ostream *os)
{
    *os << c.w << "x" << c.h;
}

class ScreenCheck : public ::testing::TestWithParam<ScreenCase>
{
};

TEST_P(ScreenCheck, RefusesScreensBelow1280x768WithTheMessage)
{
    const ScreenCase c = GetParam();
    QTemporaryDir dir;
    ScriptedPrompter user;
    StartupChecks checks;
    // The date is a plausible one and the lock lies in a new temporary folder, so the screen size
    // alone decides the outcome.
    const auto result = checks.run({QSize(c.w, c.h), QDate(2019, 3, 1), dir.filePath("lock")}, user);
    if (c.starts) {
        EXPECT_EQ(result, StartupChecks::Proceed);
        EXPECT_TRUE(user.asked.isEmpty());
    } else {
        EXPECT_EQ(result, StartupChecks::ScreenTooSmall);
        // ASSERT stops the test here when no message was recorded; the next lines would otherwise
        // index an empty list.
        ASSERT_EQ(user.asked.size(), 1);
        EXPECT_EQ(user.asked[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(user.asked[0].text, QStringLiteral("本系统一定要在屏幕分辨率为1280*768以上运行"));
        EXPECT_EQ(user.asked[0].buttons, Prompter::OkOnly);
    }
}

// The values sit around the limit: 1280x720 fails by height alone, 1024x768 by width alone, and
// 1279x1024 by one pixel of width in spite of its ample height. 1280x768 itself must start, so the
// limit is inclusive.
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenCheck,
                         ::testing::Values(ScreenCase{1280, 720, false}, ScreenCase{1024, 768, false},
                                           ScreenCase{1279, 1024, false}, ScreenCase{1280, 768, true},
                                           ScreenCase{1920, 1080, true}));

// A system date and whether it draws the warning; unlike a small screen, a bad date must not stop
// the start.
struct DateCase
{
    QDate date;
    bool warns;
};
void PrintTo(const DateCase &c, std::ostream *os)
{
    *os << c.date.toString(Qt::ISODate).toStdString();
}

class DateCheck : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(DateCheck, WarnsAboutImplausibleDatesAndStartsAnyway)
{
    const DateCase c = GetParam();
    QTemporaryDir dir;
    ScriptedPrompter user;
    StartupChecks checks;
    // Proceed is expected with and without a warning, so this check stands before the branch on
    // `warns`.
    EXPECT_EQ(checks.run({QSize(1920, 1080), c.date, dir.filePath("lock")}, user), StartupChecks::Proceed);
    if (!c.warns) {
        EXPECT_TRUE(user.asked.isEmpty());
        return;
    }
    ASSERT_EQ(user.asked.size(), 1);
    EXPECT_EQ(user.asked[0].caption, QStringLiteral("特别提示!"));
    // The numbers go in without padding, so 7 May 2016 must read "2016-5-7" in the message, not
    // "2016-05-07".
    EXPECT_EQ(user.asked[0].text, QStringLiteral("您好,您系统时间不正确:%1-%2-%3\r\n可能影响本系统运行!")
                                      .arg(c.date.year())
                                      .arg(c.date.month())
                                      .arg(c.date.day()));
}

// The plausible range runs from 2017-01-01 to 3099-12-31, both ends included. The days just
// outside, 2016-12-31 and 3100-01-01, must warn, and 2016-5-7 adds a date with a one-digit month
// and day.
INSTANTIATE_TEST_SUITE_P(Dates, DateCheck,
                         ::testing::Values(DateCase{QDate(2016, 12, 31), true}, DateCase{QDate(2016, 5, 7), true},
                                           DateCase{QDate(2017, 1, 1), false}, DateCase{QDate(3099, 12, 31), false},
                                           DateCase{QDate(3100, 1, 1), true}));

TEST(SingleInstance, SecondCopyEndsSilentlyWhileTheFirstRuns)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath("Kovel Frmae Client.lock");
    ScriptedPrompter user;
    // Held by pointer so that the test can destroy the first copy midway; the lock is expected to
    // last as long as this object, not just for the length of run().
    auto first = std::make_unique<StartupChecks>();
    ASSERT_EQ(first->run({QSize(1920, 1080), QDate(2019, 1, 1), lock}, user), StartupChecks::Proceed);

    // `first` is still alive here and both use the same lock path, so this stands for a second
    // program started beside it.
    StartupChecks second;
    EXPECT_EQ(second.run({QSize(1920, 1080), QDate(2019, 1, 1), lock}, user), StartupChecks::AlreadyRunning);
    EXPECT_TRUE(user.asked.isEmpty());

    // Once the first copy has ended, a new one starts.
    first.reset();
    // A fresh object on the same path shows that destroying the first copy released the lock.
    StartupChecks third;
    EXPECT_EQ(third.run({QSize(1920, 1080), QDate(2019, 1, 1), lock}, user), StartupChecks::Proceed);
}

TEST(SingleInstance, LockLeftByADeadCopyDoesNotBlock)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath("app.lock");
    {
        // A lock file naming a process that no longer exists (pid far above any real one).
        QFile f(lock);
        // The enclosing block matters: `f` is closed at its end, so the text is on disk before
        // run() looks at the lock.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The lines are process id, program name and host name. The host must be this machine's
        // own, because a process id can be looked up only on the machine that gave it out.
        f.write("999999999\nAtrium\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    StartupChecks checks;
    ScriptedPrompter user;
    EXPECT_EQ(checks.run({QSize(1920, 1080), QDate(2019, 1, 1), lock}, user), StartupChecks::Proceed);
}

TEST(SingleInstance, LockThatCannotBeMadeDoesNotEndTheProgram)
{
    QTemporaryDir dir;
    ScriptedPrompter user;
    StartupChecks checks;
    // The folder "missing" is never created, so no lock file can be made there. That must count
    // neither as a running copy nor as a reason to ask the user anything.
    EXPECT_EQ(checks.run({QSize(1920, 1080), QDate(2019, 1, 1), dir.filePath("missing/app.lock")}, user),
              StartupChecks::Proceed);
    EXPECT_TRUE(user.asked.isEmpty());
}

TEST(AtriumOptionsLine, ProgramDirectoryFromTheCommandLine)
{
    QTemporaryDir dir;
    // A value without a final slash gains one, while the "=" form below already ends in a slash
    // and must not get a second.
    EXPECT_EQ(AtriumOptions::programDir({"Atrium", "--program-dir", dir.path()}, "/opt/app"), dir.path() + u'/');
    EXPECT_EQ(AtriumOptions::programDir({"Atrium", "--program-dir=" + dir.path() + "/"}, "/opt/app"),
              dir.path() + u'/');
    // Without the option the second argument is the fallback, and it gets its final slash too. An
    // option given last with no value, as in the next check, is treated the same way.
    EXPECT_EQ(AtriumOptions::programDir({"Atrium"}, "/opt/app"), QStringLiteral("/opt/app/"));
    EXPECT_EQ(AtriumOptions::programDir({"Atrium", "--program-dir"}, "/opt/app"), QStringLiteral("/opt/app/"));
}

TEST(AtriumOptionsLine, LinkToOpenAndAnswersFromTheCommandLine)
{
    // The link holds '|' separators and Chinese text, which must come back unchanged.
    const QString link = QStringLiteral("#openframe|P02|20190107000001|8|8|T2001|8寸对开相册|1003|album|spread|");
    EXPECT_EQ(AtriumOptions::openLink({"Atrium", "--open-link", link}), link);
    // With "=" the value ends with its own argument, so the option that follows is not taken into
    // the link.
    EXPECT_EQ(AtriumOptions::openLink({"Atrium", "--open-link=#about", "--program-dir", "/x"}),
              QStringLiteral("#about"));
    EXPECT_EQ(AtriumOptions::openLink({"Atrium", "--open-link", "#about", "--open-link", link}), link); // the last
    // QString() compares equal to any empty string, so these two checks do not tell null from
    // empty.
    EXPECT_EQ(AtriumOptions::openLink({"Atrium", "--open-link"}), QString());
    EXPECT_EQ(AtriumOptions::openLink({"Atrium"}), QString());

    EXPECT_TRUE(AtriumOptions::answerDefaults({"Atrium", "--program-dir", "/x", "--answer-defaults"}));
    // The switch takes no value: with "=1" attached it is not recognised and stays off.
    EXPECT_FALSE(AtriumOptions::answerDefaults({"Atrium", "--answer-defaults=1"}));
    EXPECT_FALSE(AtriumOptions::answerDefaults({"Atrium"}));
}

TEST(AtriumOptionsLine, PhotosToDropAreFilesAndTheFoldersPhotos)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    ASSERT_TRUE(QDir(d).mkpath("folder/sub"));
    // The files stay empty, so the expected lists depend on names alone. They are also created out
    // of name order, with endings in mixed case, so neither creation order nor case may show in
    // the result.
    for (const char *name : {"one.jpg", "folder/b.png", "folder/A.JPG", "folder/c.jpeg", "folder/notes.txt",
                             "folder/sub/deep.jpg", "folder/d.gif", "folder/e.bmp"}) {
        QFile f(d + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        QStringList arguments;
        QStringList photos;
    };
    const QString folder = d + "/folder/";
    const QStringList inFolder{folder + "A.JPG", folder + "b.png", folder + "c.jpeg", folder + "d.gif",
                               folder + "e.bmp"}; // name order, no subfolders, no other files
    // Besides the plain cases: the "=" form takes just its own path, so the folder after it is
    // ignored; a repeated option adds to the list and keeps duplicates; a path with no option
    // before it is not a photo to drop.
    const QList<Case> cases{
        {{"Atrium", "--drop-photos", d + "/one.jpg"}, {d + "/one.jpg"}},
        {{"Atrium", "--drop-photos", d + "/folder"}, inFolder},
        // Up to the next option; a missing path is left out.
        {{"Atrium", "--drop-photos", d + "/one.jpg", d + "/none.jpg", d + "/folder", "--program-dir", d},
         QStringList{d + "/one.jpg"} + inFolder},
        {{"Atrium", "--drop-photos=" + d + "/one.jpg", d + "/folder"}, {d + "/one.jpg"}},
        {{"Atrium", "--drop-photos", d + "/one.jpg", "--answer-defaults", "--drop-photos", d + "/one.jpg"},
         {d + "/one.jpg", d + "/one.jpg"}},
        {{"Atrium", "--drop-photos"}, {}},
        {{"Atrium", d + "/one.jpg"}, {}},
    };
    // The joined command line is added to the failure text, since the loop alone would not show
    // which case broke.
    for (const Case &c : cases)
        EXPECT_EQ(AtriumOptions::dropPhotos(c.arguments), c.photos) << c.arguments.join(' ').toStdString();
}

TEST(DefaultAnswerPrompter, AnswersAsTheDialogsDoWhenConfirmedAtOnce)
{
    DefaultAnswers answers;
    EXPECT_EQ(answers.ask("提示", "?", Prompter::YesNo, Prompter::No), Prompter::No);
    EXPECT_EQ(answers.ask("提示", "?", Prompter::YesNoCancel, Prompter::Cancel), Prompter::Cancel);
    EXPECT_EQ(answers.askLeaveEditing(), LeaveChoice::Stay);
    // The page-count dialog's OK with the count it starts with: in range, in colour.
    PageCountQuestion q;
    q.asksColour = true;
    q.initialPageCount = 12;
    const std::optional<PageCountAnswer> a = answers.askPageCount(q);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->pageCount, 12);
    EXPECT_TRUE(a->colourPrint);
}

TEST(TitleStripLayout, TilesCoverTheWidthPlusOne)
{
    TitleStrip strip;
    strip.setWidth(1920);
    const QList<int> xs = strip.tileOrigins();
    // 1920 / 80 + 1 = 25 tiles, the last starting at 1920, just past the visible edge. For 1279
    // the division gives 15, so there are 16 tiles and the last covers 1200 to 1279.
    ASSERT_EQ(xs.size(), 25);
    EXPECT_EQ(xs.front(), 0);
    EXPECT_EQ(xs.back(), 1920);
    strip.setWidth(1279);
    EXPECT_EQ(strip.tileOrigins().size(), 16);
}

TEST(TitleStripLayout, ButtonsSitAtTheRightEnd)
{
    TitleStrip strip;
    strip.setWidth(1920);
    // The top is (30 - 24) / 2 + 1 = 4, and the left edges lie 24 and 48 pixels in from the right
    // end.
    EXPECT_EQ(strip.closeRect(), QRect(1896, 4, 24, 24));
    EXPECT_EQ(strip.minimizeRect(), QRect(1872, 4, 24, 24));
    EXPECT_EQ(strip.hitTest(QPoint(1900, 10)), TitleStrip::CloseButton);
    EXPECT_EQ(strip.hitTest(QPoint(1880, 10)), TitleStrip::MinimizeButton);
    // x = 1880 is within the minimize button, but y = 2 is above its top at 4, so nothing is hit.
    EXPECT_EQ(strip.hitTest(QPoint(1880, 2)), TitleStrip::NoButton);
}

// One press and release pair with the button that should act, or NoButton when the click must have
// no effect.
struct ClickCase
{
    const char *name;
    QPoint down, up;
    TitleStrip::Button acts;
};
void PrintTo(const ClickCase &c, std::ostream *os)
{
    *os << c.name;
}

class TitleButtonClick : public ::testing::TestWithParam<ClickCase>
{
};

TEST_P(TitleButtonClick, ActsOnlyWhenPressAndReleaseHitTheSameButton)
{
    const ClickCase c = GetParam();
    TitleStrip strip;
    strip.setWidth(1920);
    strip.press(c.down);
    EXPECT_EQ(strip.release(c.up), c.acts);
    // The remembered press must be gone after each release, even one that triggered nothing, or it
    // could pair with a later release.
    EXPECT_EQ(strip.pressed(), TitleStrip::NoButton);
}

// The last argument turns `name` into the test's name. GoogleTest accepts only letters, digits and
// underscores there, hence "close_then_off".
INSTANTIATE_TEST_SUITE_P(
    Clicks, TitleButtonClick,
    ::testing::Values(ClickCase{"close", QPoint(1900, 10), QPoint(1905, 20), TitleStrip::CloseButton},
                      ClickCase{"minimize", QPoint(1880, 10), QPoint(1880, 10), TitleStrip::MinimizeButton},
                      ClickCase{"close_then_off", QPoint(1900, 10), QPoint(1000, 10), TitleStrip::NoButton},
                      ClickCase{"close_then_minimize", QPoint(1900, 10), QPoint(1880, 10), TitleStrip::NoButton},
                      ClickCase{"elsewhere_then_close", QPoint(500, 10), QPoint(1900, 10), TitleStrip::NoButton}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TitleStripPaint, BackgroundTilesButtonsAndTitleColour)
{
    TitleStrip strip;
    strip.setWidth(1280);
    strip.setTexts(QStringLiteral("精彩生活--尽在KovelLumivane!"), QStringLiteral("v"));
    QImage img(1280, 100, QImage::Format_RGB32);
    // Black differs from the client fill, so the grey expected at (640, 60) can only come from
    // paint(). The image is 100 pixels high to leave room below the 30-pixel strip.
    img.fill(Qt::black);
    QPainter p(&img);
    strip.paint(p, img.rect());
    p.end();
    EXPECT_EQ(img.pixelColor(640, 60), QColor(80, 80, 80));  // below the strip: the client fill
    EXPECT_NE(img.pixelColor(1000, 15), QColor(80, 80, 80)); // the strip is tiled
    // The close button's face differs from the strip around it.
    EXPECT_NE(img.pixelColor(1280 - 12, 16), img.pixelColor(1280 - 60, 16));
    // Somewhere in the middle the title is drawn in its orange.
    bool orange = false;
    // The title is centred on x = 640, so columns 400 to 879 are searched. The logo has the same
    // orange but ends before x = 37 and cannot satisfy the search.
    for (int y = 0; y < 30 && !orange; ++y) {
        for (int x = 400; x < 880 && !orange; ++x) {
            const QColor c = img.pixelColor(x, y);
            // The ranges lie around the title colour (241, 128, 0) and leave room for glyph edges
            // blended with the grey behind them.
            orange = c.red() > 200 && c.green() > 90 && c.green() < 170 && c.blue() < 60;
        }
    }
    EXPECT_TRUE(orange);
}

} // namespace
