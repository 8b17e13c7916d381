#pragma once
// The upload log "log.txt" of the data directory: one line per entry, the message followed
// directly by "year-month-day:hour minute second" of the local time, CRLF-ended, GBK. Appended
// only, created when missing. No secret ever goes into it. Safe to call from any thread.
#include <QString>

class UploadLog
{
public:
    UploadLog() = default; // writes nothing
    explicit UploadLog(const QString &dataDir);

    QString path() const { return m_path; }
    void write(const QString &message) const;

private:
    QString m_path;
};
