#pragma once
// Writes real zip archives with minizip's zip interface, member by member, for tests of
// everything that reads packages.
#include <QByteArray>
#include <QList>
#include <QString>

struct ZipMember
{
    QByteArray name; // bytes as stored in the archive (GBK unless utf8Flag)
    QByteArray data;
    bool utf8Flag = false; // general purpose bit 11: the name is UTF-8
    bool stored = false;   // no compression, so tests can find and damage the bytes
};

bool makeZip(const QString &path, const QList<ZipMember> &members);
// An archive of no members with a stub before it (as a self-extracting one has).
bool makeEmptyZipWithStub(const QString &path);
