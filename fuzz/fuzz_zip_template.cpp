// Any bytes as a template package, unpacked into a sandbox whose work folder holds links to
// elsewhere: nothing outside it may change.
#include "fuzzsupport.h"
#include "templatepackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::Sandbox sandbox;
    static fuzz::Scratch scratch;
    const QString zip = scratch.write(QStringLiteral("T1.zip"), fuzz::bytes(data, size));
    TemplatePackage::unpack(zip, sandbox.work(), QStringLiteral("www.example.cn"));
    TemplatePackage::unpack(zip, sandbox.work() + QStringLiteral("lnk/T2/"), QStringLiteral("www.example.cn"));
    sandbox.check();
    return 0;
}
