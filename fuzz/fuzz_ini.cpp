// The INI reader and writer: any file, read key by key and written back.
#include "fuzzsupport.h"
#include "profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::Scratch scratch;
    const QString path = scratch.write(QStringLiteral("f.ini"), fuzz::bytes(data, size));
    Profile::forget(path);
    {
        const ProfileReadScope scope;
        const QStringList sections = Profile::sectionNames(path);
        for (const QString &section : sections.mid(0, 16)) {
            Profile::hasSection(path, section);
            for (const QString &key : Profile::keyNames(path, section).mid(0, 16)) {
                Profile::readString(path, section, key, QStringLiteral("d"), 8);
                Profile::readString(path, section, key, QString(), 260);
                Profile::readInt(path, section, key, -1);
            }
        }
        Profile::readString(path, QStringLiteral("main"), QStringLiteral("key"), QStringLiteral("d"), 260);
    }
    // A write keeps the rest of the file and reads back.
    Profile::writeString(path, QStringLiteral("main"), QStringLiteral("fuzzkey"), QStringLiteral("value"));
    Profile::writeInt(path, QStringLiteral("another"), QStringLiteral("n"), 7);
    Profile::removeKey(path, QStringLiteral("main"), QStringLiteral("key"));
    if (!Profile::sectionNames(path).isEmpty())
        Profile::removeSection(path, Profile::sectionNames(path).first());
    Profile::forget(path);
    return 0;
}
