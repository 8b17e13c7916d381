#include "printphotolistfile.h"

#include "editformat.h"
#include "profile.h"

using namespace editformat;

bool PrintPhotoListFile::save(const QString &f, const QList<PrintPhotoEntry> &photos)
{
    ProfileBatch batch;
    Profile::writeInt(f, QStringLiteral("main"), QStringLiteral("pcount"), int(photos.size()));
    int n = 0;
    for (const PrintPhotoEntry &p : photos) {
        const QString s = QString::number(++n);
        Profile::writeString(f, s, QStringLiteral("srcfile"), p.srcfile);
        Profile::writeString(f, s, QStringLiteral("productid"), p.productid);
        Profile::writeInt(f, s, QStringLiteral("productindex"), p.productindex);
        Profile::writeString(f, s, QStringLiteral("SizeW"), formatDecimal2(p.SizeW));
        Profile::writeString(f, s, QStringLiteral("SizeH"), formatDecimal2(p.SizeH));
        Profile::writeInt(f, s, QStringLiteral("editpw"), p.editpw);
        Profile::writeInt(f, s, QStringLiteral("editph"), p.editph);
        Profile::writeString(f, s, QStringLiteral("rate"), formatDecimal4(p.rate));
        Profile::writeInt(f, s, QStringLiteral("unit"), p.unit);
        Profile::writeInt(f, s, QStringLiteral("uploadindex"), p.uploadindex);
        Profile::writeInt(f, s, QStringLiteral("number"), p.number);
        Profile::writeInt(f, s, QStringLiteral("operate"), p.operate);
        Profile::writeString(f, s, QStringLiteral("rcDst"), formatRect(p.rcDst));
        Profile::writeString(f, s, QStringLiteral("offsetSZ"), formatPoint(p.offsetSZ));
        Profile::writeInt(f, s, QStringLiteral("angle"), p.angle);
        Profile::writeString(f, s, QStringLiteral("datetime"), p.datetime);
        Profile::writeInt(f, s, QStringLiteral("AddDateTime"), p.AddDateTime);
        Profile::writeInt(f, s, QStringLiteral("PhotoChange"), p.PhotoChange);
    }
    return batch.commit();
}

QList<PrintPhotoEntry> PrintPhotoListFile::read(const QString &f)
{
    const ProfileReadScope readScope; // one look at the file on disk for all its keys
    QList<PrintPhotoEntry> photos;
    const int pcount = Profile::readInt(f, QStringLiteral("main"), QStringLiteral("pcount"));
    auto text = [&](const QString &s, const char *key, const QString &def = QString()) {
        return Profile::readString(f, s, QLatin1String(key), def, kTextBuffer);
    };
    for (int n = 1; n <= pcount && n <= kMaxPhotos; ++n) {
        const QString s = QString::number(n);
        if (n > kFreeItems && !Profile::hasSection(f, s))
            break;
        PrintPhotoEntry p;
        p.srcfile = text(s, "srcfile");
        p.productid = text(s, "productid");
        p.productindex = Profile::readInt(f, s, QStringLiteral("productindex"));
        p.SizeW = float(parseDecimal(text(s, "SizeW")));
        p.SizeH = float(parseDecimal(text(s, "SizeH")));
        p.editpw = Profile::readInt(f, s, QStringLiteral("editpw"));
        p.editph = Profile::readInt(f, s, QStringLiteral("editph"));
        p.rate = float(parseDecimal(text(s, "rate", QStringLiteral("1"))));
        p.unit = Profile::readInt(f, s, QStringLiteral("unit"));
        p.uploadindex = Profile::readInt(f, s, QStringLiteral("uploadindex"), -1);
        p.number = Profile::readInt(f, s, QStringLiteral("number"), 1);
        p.operate = Profile::readInt(f, s, QStringLiteral("operate"), 1);
        p.rcDst = parseRect(text(s, "rcDst"));
        p.offsetSZ = parsePoint(text(s, "offsetSZ"));
        p.angle = Profile::readInt(f, s, QStringLiteral("angle"));
        p.datetime = text(s, "datetime");
        p.AddDateTime = Profile::readInt(f, s, QStringLiteral("AddDateTime"));
        p.PhotoChange = Profile::readInt(f, s, QStringLiteral("PhotoChange"), 1);
        photos.append(p);
    }
    return photos;
}
