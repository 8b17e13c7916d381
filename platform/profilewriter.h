#pragma once
// The writer: changes to a Document (a key set, a key or a section removed), and the log of a
// batch's changes that applies them again onto a file someone else wrote meanwhile.
#include "profiledocument.h"

namespace profiledoc {

enum class ChangeKind { Set, RemoveKey, RemoveSection };

// Applies one change; false when the document already was as the change asks.
bool applyChange(Document &doc, ChangeKind kind, const QString &section, const QString &key, const QString &value);

// The changes of a batch, kept so that they can be applied again onto a file that someone else
// wrote meanwhile. Names and values are copied into one buffer, the section once for a run of
// changes in it: a batch of thirty thousand keys holds no string of its own per key.
class ChangeLog
{
public:
    ChangeLog() = default;
    ChangeLog(ChangeLog &&other) noexcept { *this = std::move(other); }
    ChangeLog &operator=(ChangeLog &&other) noexcept
    {
        m_changes = std::exchange(other.m_changes, {});
        m_text = std::move(other.m_text);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_section = std::exchange(other.m_section, QString());
        m_sectionAt = std::exchange(other.m_sectionAt, -1);
        return *this;
    }

    void add(ChangeKind kind, const QString &section, const QString &key, const QString &value)
    {
        if (m_sectionAt < 0 || !sameText(section, m_section)) {
            m_sectionAt = append(section);
            m_section = section;
        }
        m_changes.push_back(
            {kind, m_sectionAt, int(m_section.size()), append(key), int(key.size()), append(value), int(value.size())});
    }

    void applyTo(Document &doc) const
    {
        QString section;
        qsizetype sectionAt = -1;
        for (const Change &c : m_changes) {
            if (c.sectionAt != sectionAt) {
                section = text(c.sectionAt, c.sectionSize);
                sectionAt = c.sectionAt;
            }
            applyChange(doc, c.kind, section, text(c.keyAt, c.keySize), text(c.valueAt, c.valueSize));
        }
    }

    // Empties the log but keeps its room.
    void clear()
    {
        m_changes.clear();
        m_size = 0;
        m_section.clear();
        m_sectionAt = -1;
    }

private:
    struct Change
    {
        ChangeKind kind;
        qsizetype sectionAt;
        int sectionSize;
        qsizetype keyAt;
        int keySize;
        qsizetype valueAt;
        int valueSize;
    };

    qsizetype append(const QString &s)
    {
        const qsizetype at = m_size;
        if (m_size + s.size() > m_capacity) {
            m_capacity = qMax<qsizetype>(2 * m_capacity, qMax<qsizetype>(m_size + s.size(), 4096));
            auto grown = std::make_unique_for_overwrite<QChar[]>(size_t(m_capacity));
            if (m_size)
                std::memcpy(grown.get(), m_text.get(), size_t(m_size) * sizeof(QChar));
            m_text = std::move(grown);
        }
        if (!s.isEmpty())
            std::memcpy(m_text.get() + m_size, s.constData(), size_t(s.size()) * sizeof(QChar));
        m_size += s.size();
        return at;
    }
    QString text(qsizetype at, int size) const { return QString(m_text.get() + at, size); }

    std::vector<Change> m_changes;
    std::unique_ptr<QChar[]> m_text; // the names and values, one after the other
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    QString m_section;
    qsizetype m_sectionAt = -1;
};

} // namespace profiledoc
