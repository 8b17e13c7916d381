#pragma once
// What the kill test compares: the pages of the open product as their edit file gives them back,
// hashed. Both the editing program and the test compute it the same way, through a scratch file
// of their own, so that what a file cannot hold (decoded pictures, empty frames) does not count.
#include "pagelist.h"
#include "producteditfile.h"
#include "profile.h"

#include <QCryptographicHash>
#include <QFile>

namespace journaldigest {

inline QByteArray of(const PageList &pages, const QString &scratchFolder)
{
    const QString first = scratchFolder + QStringLiteral("/digest1.spf");
    const QString second = scratchFolder + QStringLiteral("/digest2.spf");
    // Fresh files: a file written again keeps the sections of items deleted since.
    for (const QString &f : {first, second}) {
        Profile::forget(f);
        QFile::remove(f);
    }
    ProductEditFile::saveAll(first, pages);
    PageList back;
    ProductEditFile::restorePages(first, pages.pageCount(), back);
    ProductEditFile::saveAll(second, back);
    QFile f(second);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex();
}

} // namespace journaldigest
