#include "profilewriter.h"

namespace profiledoc {

bool Document::set(const QString &section, const QString &key, const QString &value)
{
    qsizetype si = sectionIndex(section);
    if (si < 0) {
        Section s;
        s.header = gbk::encode(u'[' + section + u']') + eol;
        s.hash = hashOfName(s.nameBytes());
        si = sections.size();
        sections.append(std::move(s));
        indexSection(si);
        lastSection = section;
        lastSectionIndex = si;
    }
    Section &s = sections[si];
    bool spelled = false;
    const qsizetype found = s.lineOf(key, &spelled);
    if (found >= 0) {
        Line &l = s.lines[found];
        // The file's own spelling of the name and the line's own line end stay.
        const QByteArrayView keyBytes = spelled ? QByteArrayView(l.bytes).first(key.size()) : l.keyBytes();
        const QByteArrayView line = keyLine(keyBytes, key, value, l.lineEnd());
        if (sameBytes(l.bytes, line))
            return false; // the line already reads key=value
        l.setBytes(line);
        return true;
    }
    const qsizetype at = s.insertionPoint(source);
    Line fresh;
    fresh.setBytes(keyLine(QByteArrayView(), key, value, eol));
    fresh.hash = hashOfName(fresh.keyBytes());
    fresh.isKey = true;
    // Every key line lies before `at`, so no indexed line moves.
    s.insertLine(at, std::move(fresh));
    s.index(at);
    s.cursor = qint32(at + 1);
    return true;
}

bool Document::removeKey(const QString &section, const QString &key)
{
    const qsizetype si = sectionIndex(section);
    if (si < 0)
        return false;
    Section &s = sections[si];
    const Name name(key);
    if (s.lineOf(name) < 0)
        return false;
    s.lines.removeIf([&](const Line &l) { return l.isKey && l.hash == name.hash && name.is(l.keyBytes()); });
    s.reindex();
    return true;
}

bool Document::removeSection(const QString &section)
{
    const Name name(section);
    if (sectionIndex(name) < 0)
        return false;
    // Every section of that name goes, so that a later duplicate cannot surface in its place.
    sections.removeIf(
        [&](const Section &s) { return !s.header.isEmpty() && s.hash == name.hash && name.is(s.nameBytes()); });
    reindex();
    return true;
}

bool applyChange(Document &doc, ChangeKind kind, const QString &section, const QString &key, const QString &value)
{
    switch (kind) {
    case ChangeKind::Set:
        return doc.set(section, key, value);
    case ChangeKind::RemoveKey:
        return doc.removeKey(section, key);
    case ChangeKind::RemoveSection:
        return doc.removeSection(section);
    }
    return false;
}

} // namespace profiledoc
