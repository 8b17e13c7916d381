// A template's page definition file read into pages, as opening a product does.
#include "fuzzsupport.h"
#include "pagelist.h"
#include "profile.h"
#include "templateloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::Scratch scratch;
    const QString folder = TemplateLoader::templateFolder(scratch.path(), QStringLiteral("T1"));
    const QString ini = scratch.write(QStringLiteral("templet/T1/frameini.ini"), fuzz::bytes(data, size));
    Profile::forget(ini);
    const TemplateMain main = TemplateLoader::readMain(ini);
    PageList pages;
    TemplateLoader::loadPages(folder, ini, main.pagecount, pages);
    Profile::forget(ini);
    return 0;
}
