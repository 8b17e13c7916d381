// A resource library's index file as the shop sends it.
#include "fuzzsupport.h"
#include "libraryindex.h"
#include "profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::Scratch scratch;
    const QString path = scratch.write(QStringLiteral("index.ini"), fuzz::bytes(data, size));
    Profile::forget(path);
    const LibraryIndex index = LibraryIndex::read(path);
    // Every name is one the library may join into a path.
    for (const LibraryItem &item : index.items)
        if (!item.name.isEmpty() && !LibraryIndex::isSafeName(item.name))
            std::abort();
    Profile::forget(path);
    return 0;
}
