#pragma once
// "upload.spf": the editor's photo upload list.
#include "photorecord.h"

#include <QString>

#include <memory>

class ProfileBatch;

class UploadListFile
{
public:
    // RAII scope for code that saves many entries at once (automatic filling): the entries
    // saved on this thread while it lasts are persisted together, one write per file, when the
    // outermost scope ends or commit() is called. Nests.
    class Batch
    {
    public:
        Batch();
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
        // Persists what was saved so far; true when every touched file was written.
        bool commit();

    private:
        std::unique_ptr<ProfileBatch> m_batch;
    };

    // orderFolder + "upload.spf".
    static QString path(const QString &orderFolder);
    // datePath + run + "/upload.spf". Empty when the run number is not a plain folder name.
    static QString path(const QString &datePath, const QString &runNumber);

    // Writes entry `n` (list position + 1). A full write (only for an entry just appended) first
    // writes "count" = n and every key from "srcFile" to "bvalue", clearing the record's wanted
    // flag when its source is empty; every write then stores "status" (1 is written as 0) and
    // "srcFile". One persist, or none inside a Batch (the batch's end writes the file; the
    // result is then true).
    static bool saveEntry(const QString &filePath, CPhotoRecord &record, int n, bool statusOnly);

    // Reads every entry and appends it to `list`; a missing section gives an entry of defaults in
    // its place. bchange is cleared; bvalue is 0 for an empty source; layerindex 0, channel -1.
    // A "count" beyond editformat::kMaxPhotos is damage: the list is read in part and *truncated
    // is set.
    static void read(const QString &filePath, PhotoList &list, bool *truncated = nullptr);
};
