#include "uploadlistfile.h"

#include "editformat.h"
#include "paths.h"
#include "profile.h"

using namespace editformat;

QString UploadListFile::path(const QString &orderFolder)
{
    return paths::join(orderFolder, QStringLiteral("upload.spf"));
}

QString UploadListFile::path(const QString &datePath, const QString &runNumber)
{
    return path(paths::join(datePath, runNumber));
}

bool UploadListFile::saveEntry(const QString &f, CPhotoRecord &r, int n, bool statusOnly)
{
    ProfileBatch batch;
    const QString s = QString::number(n);
    if (!statusOnly) {
        if (r.srcFile.isEmpty())
            r.bvalue = 0;
        Profile::writeInt(f, QStringLiteral("main"), QStringLiteral("count"), n);
        Profile::writeString(f, s, QStringLiteral("srcFile"), r.srcFile);
        Profile::writeString(f, s, QStringLiteral("dstFile"), r.dstFile);
        Profile::writeInt(f, s, QStringLiteral("FileClass"), r.FileClass);
        Profile::writeInt(f, s, QStringLiteral("bchange"), r.bchange);
        Profile::writeString(f, s, QStringLiteral("SizeW"), formatDecimal2(r.SizeW));
        Profile::writeString(f, s, QStringLiteral("SizeH"), formatDecimal2(r.SizeH));
        Profile::writeInt(f, s, QStringLiteral("unit"), r.unit);
        Profile::writeInt(f, s, QStringLiteral("pageindex"), r.pageindex);
        Profile::writeInt(f, s, QStringLiteral("bvalue"), r.bvalue);
    }
    // An upload in progress is not finished: after a restart it must start again.
    Profile::writeInt(f, s, QStringLiteral("status"), r.status == CPhotoRecord::Uploading ? 0 : r.status);
    Profile::writeString(f, s, QStringLiteral("srcFile"), r.srcFile);
    return batch.commit();
}

void UploadListFile::read(const QString &f, PhotoList &list)
{
    const ProfileReadScope readScope; // one look at the file on disk for all its keys
    const int count = Profile::readInt(f, QStringLiteral("main"), QStringLiteral("count"));
    const QString zero = QStringLiteral("0");
    for (int n = 1; n <= count && n <= kMaxPhotos; ++n) {
        const QString s = QString::number(n);
        if (n > kFreeItems && !Profile::hasSection(f, s))
            break;
        auto r = std::make_unique<CPhotoRecord>();
        r->srcFile = Profile::readString(f, s, QStringLiteral("srcFile"), zero, kTextBuffer);
        r->dstFile = Profile::readString(f, s, QStringLiteral("dstFile"), zero, kTextBuffer);
        r->FileClass = Profile::readInt(f, s, QStringLiteral("FileClass"));
        Profile::readInt(f, s, QStringLiteral("bchange"));
        r->bchange = 0;
        r->SizeW = float(parseDecimal(Profile::readString(f, s, QStringLiteral("SizeW"), zero, kTextBuffer)));
        r->SizeH = float(parseDecimal(Profile::readString(f, s, QStringLiteral("SizeH"), zero, kTextBuffer)));
        r->unit = Profile::readInt(f, s, QStringLiteral("unit"));
        r->pageindex = Profile::readInt(f, s, QStringLiteral("pageindex"));
        r->bvalue = Profile::readInt(f, s, QStringLiteral("bvalue"));
        if (r->srcFile.isEmpty())
            r->bvalue = 0;
        r->status = Profile::readInt(f, s, QStringLiteral("status"));
        r->layerindex = 0;
        r->channel = -1;
        list.push_back(std::move(r));
    }
}
