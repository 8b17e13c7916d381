// An update's copy list, read against an unpack folder and a program folder with links in them.
#include "copylist.h"
#include "fuzzsupport.h"
#include "profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::Sandbox sandbox;
    const QString list = sandbox.work() + QStringLiteral("updata.ini");
    {
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(fuzz::bytes(data, size));
    }
    Profile::forget(list);
    const CopyList::Result r = CopyList::read(list, sandbox.work(), sandbox.root());
    for (const CopyEntry &e : r.entries)
        CopyList::isFolderEntry(e, sandbox.work() + e.sfile);
    Profile::forget(list);
    sandbox.check();
    return 0;
}
