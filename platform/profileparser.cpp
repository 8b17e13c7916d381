// The parser: a file's bytes into its Document, and the Document back into bytes.
#include "profiledocument.h"

namespace profiledoc {

void Document::parse(QByteArray file)
{
    sections = {Section()};
    source = std::move(file);
    index.clear();
    lastSectionIndex = -1;
    lastSection.clear();
    tooLarge = false;
    const QByteArrayView bytes(source);
    eol = QByteArrayLiteral("\r\n");
    const qsizetype firstBreak = bytes.indexOf('\n');
    if (firstBreak == 0 || (firstBreak > 0 && bytes.at(firstBreak - 1) != '\r'))
        eol = QByteArrayLiteral("\n");

    // The file splits into lines on its bytes (no GBK character holds a byte below 0x40). Lines
    // that name nothing are gathered into runs, each kept as one item.
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype runStart = -1;
    Section *current = &sections.last();
    const auto endRun = [&](qsizetype end) {
        if (runStart < 0)
            return;
        Line run;
        run.bytes = QByteArray::fromRawData(data + runStart, end - runStart);
        current->lines.append(std::move(run));
        runStart = -1;
    };
    qsizetype start = 0;
    while (start < size) {
        // Empty lines, the bulk of some files, need no looking at.
        const char first = data[start];
        if (first == '\n' || (first == '\r' && start + 1 < size && data[start + 1] == '\n')) {
            if (runStart < 0)
                runStart = start;
            start += first == '\n' ? 1 : 2;
            continue;
        }
        const void *nl = std::memchr(data + start, '\n', size_t(size - start));
        const qsizetype end = nl ? static_cast<const char *>(nl) - data + 1 : size;
        const QByteArrayView line(data + start, end - start);
        const LineKind kind = kindOf(contentOf(line));
        if (kind.kind == LineKind::Other) {
            if (runStart < 0)
                runStart = start;
        } else {
            endRun(start);
            if (kind.kind == LineKind::Header) {
                Section s;
                s.header = QByteArray::fromRawData(line.data(), line.size());
                s.hash = hashOfName(kind.name);
                sections.append(std::move(s));
                indexSection(sections.size() - 1, kind.name);
                current = &sections.last();
            } else {
                Line l;
                l.bytes = QByteArray::fromRawData(line.data(), line.size());
                l.hash = hashOfName(kind.name);
                l.isKey = true;
                l.eqAt = equalsAt(line);
                current->lines.append(std::move(l));
                current->index(current->lines.size() - 1, kind.name);
            }
        }
        start = end;
    }
    endRun(size);
}

QByteArray Document::serialize() const
{
    // A line without a line end (the file's last) gets the file's when a line follows it.
    const auto visit = [this](auto &&put) {
        bool open = false; // the bytes so far do not end with a line end
        const auto piece = [&](const QByteArray &b) {
            if (b.isEmpty())
                return;
            if (open)
                put(QByteArrayView(eol));
            put(QByteArrayView(b));
            open = !b.endsWith('\n');
        };
        for (const Section &s : sections) {
            piece(s.header);
            for (const Line &l : s.lines)
                piece(l.bytes);
        }
    };
    qsizetype size = 0;
    visit([&](QByteArrayView b) { size += b.size(); });
    QByteArray out(size, Qt::Uninitialized);
    char *dst = out.data();
    visit([&](QByteArrayView b) {
        std::memcpy(dst, b.data(), size_t(b.size()));
        dst += b.size();
    });
    return out;
}

} // namespace profiledoc
