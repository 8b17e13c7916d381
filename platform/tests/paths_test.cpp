// Path helpers: separators, joins, and names from outside that must stay in their folder.
#include "paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>

namespace {

// Dots are judged one path component at a time. "a..b" and "..a" pass because other characters
// share the component, while "..." and ".. " with a blank after it are refused like "..". "a/../b"
// fails although it would end up inside, so components are not cancelled against each other first.
// "c:x" names a drive without a slash and is refused too.
TEST(Paths, NamesFromOutsideStayInTheirFolder)
{
    struct Case
    {
        const char *name;
        bool safe;
    };
    const Case cases[] = {
        {"photo/1.jpg", true},  {"photo\\1.jpg", true}, {"a..b/c", true},        {"..a", true}, {"./a", true},
        {"../a", false},        {"a/../b", false},      {"a\\..\\..\\b", false}, {"..", false}, {"/etc/passwd", false},
        {"\\\\host\\s", false}, {"C:/x", false},        {"c:x", false},          {"", false},   {"   ", false},
        {"a/.../b", false},     {"a/.. /b", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(paths::isSafeRelative(QString::fromUtf8(c.name)), c.safe) << c.name;
}

TEST(Paths, JoinsWithOneSeparator)
{
    EXPECT_EQ(paths::normalize("a\\b\\c"), "a/b/c");
    EXPECT_EQ(paths::withSlash("/data/lv"), "/data/lv/");
    EXPECT_EQ(paths::withSlash("/data/lv//"), "/data/lv/");
    EXPECT_EQ(paths::withSlash("/"), "/");
    // An empty folder stays empty: a slash added to it would turn it into the root.
    EXPECT_EQ(paths::withSlash(""), "");
    EXPECT_EQ(paths::join("/data/lv/", "/templet"), "/data/lv/templet");
    EXPECT_EQ(paths::join("/data/lv", "templet"), "/data/lv/templet");
    EXPECT_EQ(paths::safeJoin("/data/lv/", "a\\b.png"), "/data/lv/a/b.png");
    // A refused name gives an empty string, not the folder, so a caller has to test for empty
    // before using the result.
    EXPECT_EQ(paths::safeJoin("/data/lv/", "..\\b.png"), "");
    // The backslash separates on every platform, since the path may have been written on Windows.
    EXPECT_EQ(paths::fileName("D:\\pkgs\\album.zip"), "album.zip");
    EXPECT_EQ(paths::fileName("/pkgs/album.zip"), "album.zip");
    EXPECT_EQ(paths::fileName("album.zip"), "album.zip");
}

TEST(Paths, MakeDirCreatesOneLevelMakePathAll)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // This has to run while "a" is still missing; once "a" exists the same call could succeed.
    EXPECT_FALSE(paths::makeDir(tmp.filePath("a/b")));
    // The failed call must not leave the parent behind.
    EXPECT_FALSE(QDir(tmp.filePath("a")).exists());
    EXPECT_TRUE(paths::makeDir(tmp.filePath("a")));
    EXPECT_TRUE(paths::makeDir(tmp.filePath("a"))); // an existing folder is fine
    EXPECT_TRUE(paths::makePath(tmp.filePath("x/y/z")));
    EXPECT_TRUE(QDir(tmp.filePath("x/y/z")).exists());
}

// Names from Windows templates match without regard to case; the exact name wins when it is there.
TEST(Paths, ResolvesNamesWithoutRegardToCase)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    // "both.jpg" and "BOTH.jpg" are two files only where the file system tells case apart.
    for (const char *file : {"FRAMEINI.INI", "Mask/Round.PNG", "both.jpg", "BOTH.jpg", "蒙版/圆形.png", "7/01.jpg"}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(root + u'/' + QString::fromUtf8(file)).absolutePath()));
        QFile f(root + u'/' + QString::fromUtf8(file));
        // Opening for writing creates the file; it stays empty because only its name matters.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // For "Both.JPG" no exact name exists, and "BOTH.jpg" sorts before "both.jpg" because capitals
    // have the lower codes. "mask/missing.png" shows that each component is matched by itself: the
    // folder takes the spelling on disk, the file keeps the one asked for.
    const struct
    {
        const char *asked, *found;
    } cases[] = {
        {"frameini.ini", "FRAMEINI.INI"},
        {"FRAMEINI.INI", "FRAMEINI.INI"},
        {"mask/round.png", "Mask/Round.PNG"},
        {"MASK\\ROUND.png", "Mask/Round.PNG"},
        {"both.jpg", "both.jpg"},
        {"Both.JPG", "BOTH.jpg"}, // several match: the first by name
        {"蒙版/圆形.png", "蒙版/圆形.png"},
        {"7/01.JPG", "7/01.jpg"},
        {"mask/missing.png", "Mask/missing.png"}, // what matches is kept, the rest as written
        {"none/x.png", "none/x.png"},
        {"0", "0"},
    };
    for (const bool scoped : {false, true}) {
        // A scope answers from the entries it read once, with the same results.
        std::optional<paths::NoCaseScope> scope;
        // The scope is opened before the first lookup and ends with this pass, when the optional
        // is destroyed.
        if (scoped)
            scope.emplace();
        for (const auto &c : cases)
            EXPECT_EQ(paths::resolveNoCase(root, QString::fromUtf8(c.asked)), root + u'/' + QString::fromUtf8(c.found))
                << c.asked << (scoped ? " in a scope" : "");
    }
    // Without a root the name comes back as it is, with no slash in front.
    EXPECT_EQ(paths::resolveNoCase(QString(), "a.png"), "a.png");
}

// The inside check follows links: a sub-folder that is a link to elsewhere leads outside.
TEST(Paths, LiesInsideResolvesLinks)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.filePath("root");
    ASSERT_TRUE(QDir().mkpath(root + "/real"));
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("elsewhere")));
    ASSERT_TRUE(QFile::link(tmp.filePath("elsewhere"), root + "/out"));
    ASSERT_TRUE(QFile::link(root + "/real", root + "/in"));
    // The target is never created. A check that fell back to the path as written when the link
    // cannot be resolved would take this for inside.
    ASSERT_TRUE(QFile::link(tmp.filePath("nowhere"), root + "/dangling"));
    ASSERT_TRUE(QFile::link(root, tmp.filePath("rootlink")));
    // Paths need not exist: "new/deeper" is judged by where it would lie. "rootsibling" begins
    // with the same letters as "root", so comparing plain string prefixes would wrongly accept it.
    const struct
    {
        QString path;
        bool inside;
    } cases[] = {
        {root, true},
        {root + "/real/a.png", true},
        {root + "/new/deeper/a.png", true},
        {root + "/in/a.png", true},
        {tmp.filePath("rootlink/real/a.png"), true},
        {root + "/out/a.png", false},
        {root + "/out", false},
        {root + "/dangling", false},
        {root + "/dangling/a.png", false},
        {root + "/../root2/a.png", false},
        {tmp.filePath("rootsibling/a.png"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paths::liesInside(c.path, root), c.inside) << c.path.toStdString();
    // The folder argument is resolved as well, so a root reached through a link matches the real
    // path below it.
    EXPECT_TRUE(paths::liesInside(root + "/real/a.png", tmp.filePath("rootlink")));
}

} // namespace
