// Any bytes as an update package, unpacked into a sandbox whose update folder holds links to
// elsewhere: nothing outside it may change.
#include "fuzzsupport.h"
#include "updatepackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::Sandbox sandbox;
    static fuzz::Scratch scratch;
    const QString zip = scratch.write(QStringLiteral("updata.patchkit"), fuzz::bytes(data, size));
    UpdatePackage::unpack(zip, sandbox.work());
    sandbox.check();
    return 0;
}
