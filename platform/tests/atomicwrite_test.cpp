// Whole-or-nothing writes: what is left in the folder after a write that succeeds, gives up or
// cannot start.
#include "atomicwrite.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

TEST(AtomicWrite, ReplacesTheFileWholeOrLeavesItAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("order.ini"));
    ASSERT_TRUE(atomicwrite::write(path, QByteArrayView("old")));
    EXPECT_EQ(contentOf(path), "old");

    // A writer that gives up half-way: the old content stays, no temporary file is left.
    EXPECT_FALSE(atomicwrite::write(path, [](QIODevice &out) {
        out.write("new, but only in ");
        return false;
    }));
    EXPECT_EQ(contentOf(path), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("order.ini")});

    EXPECT_TRUE(atomicwrite::write(path, [](QIODevice &out) { return out.write("new") == 3; }));
    EXPECT_EQ(contentOf(path), "new");

    // No folder to write into: nothing is made.
    const QString nowhere = dir.filePath(QStringLiteral("missing/order.ini"));
    EXPECT_FALSE(atomicwrite::write(nowhere, QByteArrayView("x")));
    EXPECT_FALSE(QFile::exists(nowhere));
}

} // namespace
