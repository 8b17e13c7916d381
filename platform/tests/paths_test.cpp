// Path helpers: separators, joins, and names from outside that must stay in their folder.
#include "paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(paths::withSlash(""), "");
    EXPECT_EQ(paths::join("/data/lv/", "/templet"), "/data/lv/templet");
    EXPECT_EQ(paths::join("/data/lv", "templet"), "/data/lv/templet");
    EXPECT_EQ(paths::safeJoin("/data/lv/", "a\\b.png"), "/data/lv/a/b.png");
    EXPECT_EQ(paths::safeJoin("/data/lv/", "..\\b.png"), "");
    EXPECT_EQ(paths::fileName("D:\\pkgs\\album.zip"), "album.zip");
    EXPECT_EQ(paths::fileName("/pkgs/album.zip"), "album.zip");
    EXPECT_EQ(paths::fileName("album.zip"), "album.zip");
}

TEST(Paths, MakeDirCreatesOneLevelMakePathAll)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    EXPECT_FALSE(paths::makeDir(tmp.filePath("a/b")));
    EXPECT_FALSE(QDir(tmp.filePath("a")).exists());
    EXPECT_TRUE(paths::makeDir(tmp.filePath("a")));
    EXPECT_TRUE(paths::makeDir(tmp.filePath("a"))); // an existing folder is fine
    EXPECT_TRUE(paths::makePath(tmp.filePath("x/y/z")));
    EXPECT_TRUE(QDir(tmp.filePath("x/y/z")).exists());
}

} // namespace
