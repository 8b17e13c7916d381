#include "uploadlistfile.h"

#include "datadir.h"
#include "editformat.h"
#include "paths.h"
#include "profile.h"
#include "recordtable.h"

using namespace editformat;
using namespace recordtable;

namespace {
constexpr const char *kMain = "main";
constexpr const char *kCount = "count";
constexpr const char *kSrcFile = "srcFile";
constexpr const char *kStatus = "status";

// One entry's section, "1", "2", ... in list order. A full write stores every key up to "bvalue";
// "status" and "srcFile" follow it on every write (see saveEntry). "bchange" reads back as 0.
// Open UploadListFile::Batch scopes on this thread.
thread_local int t_batchDepth = 0;

// One entry's section, "1", "2", ... in list order. A full write stores every key up to "bvalue";
// "status" and "srcFile" follow it on every write (see saveEntry). "bchange" reads back as 0.
const Table<CPhotoRecord> &entryTable()
{
    using R = CPhotoRecord;
    // clang-format off
    static const Table<R> table = {
        text("srcFile", &R::srcFile, "0", Check::LocalFile),
        text("dstFile", &R::dstFile, "0", Check::RemoteName),
        integer("FileClass", &R::FileClass),
        integer("bchange", &R::bchange, 0, Use::WriteOnly),
        decimal2("SizeW", &R::SizeW, "0"),
        decimal2("SizeH", &R::SizeH, "0"),
        integer("unit", &R::unit),
        integer("pageindex", &R::pageindex),
        integer("bvalue", &R::bvalue),
        integer(kStatus, &R::status, 0, Use::ReadOnly),
    };
    // clang-format on
    return table;
}
} // namespace

QString UploadListFile::path(const QString &orderFolder)
{
    return paths::join(orderFolder, QStringLiteral("upload.spf"));
}

QString UploadListFile::path(const QString &datePath, const QString &runNumber)
{
    // A run number that is not a plain folder name gives an empty path, so the result cannot point
    // outside datePath.
    return DataDir::isPlainName(runNumber) ? path(paths::join(datePath, runNumber)) : QString();
}

UploadListFile::Batch::Batch() : m_batch(std::make_unique<ProfileBatch>())
{
    ++t_batchDepth;
}

UploadListFile::Batch::~Batch()
{
    --t_batchDepth; // the outermost profile batch persists as it goes
}

bool UploadListFile::Batch::commit()
{
    return m_batch->commit();
}

bool UploadListFile::saveEntry(const QString &f, CPhotoRecord &r, int n, bool statusOnly)
{
    ProfileBatch batch;
    const QString s = QString::number(n);
    if (!statusOnly) {
        if (r.srcFile.isEmpty())
            r.bvalue = 0;
        Profile::writeInt(f, QLatin1String(kMain), QLatin1String(kCount), n);
        write(f, s, r, entryTable());
    }
    // An upload in progress is not finished: after a restart it must start again.
    Profile::writeInt(f, s, QLatin1String(kStatus), r.status == CPhotoRecord::Uploading ? 0 : r.status);
    Profile::writeString(f, s, QLatin1String(kSrcFile), r.srcFile);
    return t_batchDepth > 0 || batch.commit();
}

void UploadListFile::read(const QString &f, PhotoList &list, bool *truncated)
{
    const Reader file(f);
    // The stored count is checked against kMaxPhotos before the loop, so a damaged number cannot
    // make it run on without limit.
    const Reader::Count count = file.count(file.readInt(QLatin1String(kMain), QLatin1String(kCount)), kMaxPhotos);
    for (int n = 1; n <= count.entries; ++n) {
        auto r = std::make_unique<CPhotoRecord>();
        file.read(QString::number(n), *r, entryTable());
        // A status-only write can store an emptied source and leave the old bvalue in the file, so
        // the rule of saveEntry is applied again here.
        if (r->srcFile.isEmpty())
            r->bvalue = 0;
        // These two fields are not in the table, so they are set by hand for a loaded entry.
        r->layerindex = 0;
        r->channel = -1;
        list.push_back(std::move(r));
    }
    if (truncated)
        *truncated = count.truncated;
}
