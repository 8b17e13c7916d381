#pragma once
// The order index of one day ("order.ini" in the date folder): section "idcount" with the next
// free entry and make numbers, and one section per order entry ("1", "2", ...). The main program,
// the editor and the upload queue share it; every change is one key write.
#include "profile.h"

#include <QList>
#include <QString>

class DataDir;

class OrderIndex
{
public:
    static constexpr const char *kIdCount = "idcount";
    static constexpr const char *kIdMax = "idmax";
    static constexpr const char *kMakeCount = "makecount";

    // Keys of an entry.
    static constexpr const char *kRunNumber = "runnumber";
    static constexpr const char *kStatus = "status";
    static constexpr const char *kBValue = "bvalue";
    static constexpr const char *kOrderClass = "orderclass";
    static constexpr const char *kMemo = "memo";
    static constexpr const char *kPList = "plist";
    static constexpr const char *kOrderCount = "ordercount";
    static constexpr const char *kOrderTime = "orderTime";
    static constexpr const char *kUserCode = "usercode";
    static constexpr const char *kSrcFile = "srcfile";
    static constexpr const char *kFileName = "filename";

    explicit OrderIndex(const QString &path);
    // The index of a date folder under a data directory.
    OrderIndex(const DataDir &dir, const QString &dateFolder);

    QString path() const { return m_path; }
    bool isValid() const { return !m_path.isEmpty(); }

    // `idmax` (default 1) is the new entry; `idmax` becomes that + 1. 0 when the index could not
    // be written, so that no caller goes on with an entry that is not recorded.
    int allocateEntry() const;
    // `makecount` (default 1) is the new make number, shared by every order of the day. 0 when
    // the index could not be written.
    int allocateMakeNumber() const;

    // `idmax` as the readers see it (default 0): entries 1 to idMax() - 1 may exist.
    int idMax() const;

    // The keys the readers select by; an entry or key that is missing reads as 0.
    struct EntryState
    {
        int id = 0;
        int status = 0;
        int bvalue = 0;
        int orderclass = 0;
        bool operator==(const EntryState &) const = default;
    };
    // Entries 1 to idmax - 1 that the file holds, in increasing order; a missing entry among the
    // first kMaxDenseEntries, up to the last one present there, is listed too (as zeros). Entries
    // past the last present one read as zeros and are not listed.
    QList<EntryState> entries() const;
    static constexpr int kMaxDenseEntries = 100000; // far more orders than a day sees

    using Selection = bool (*)(const EntryState &);
    QList<int> select(Selection selection) const;
    // Editor orders still being designed: status 1, orderclass 0.
    static bool isDesigning(const EntryState &e);
    // Packages waiting for upload: bvalue 1, orderclass 1, status 1.
    static bool isPackageWaiting(const EntryState &e);
    // Packages uploaded and confirmed: bvalue 1, orderclass 1, status 2.
    static bool isPackageUploaded(const EntryState &e);

    QString text(int entry, const QString &key, int bufferBytes = Profile::kDefaultBuffer) const;
    int number(int entry, const QString &key, int defaultValue = 0) const;
    bool setKey(int entry, const QString &key, const QString &value) const;
    bool setKey(int entry, const QString &key, int value) const;

    static QString sectionOf(int entry) { return QString::number(entry); }

private:
    int allocate(const char *key) const;

    QString m_path;
};
