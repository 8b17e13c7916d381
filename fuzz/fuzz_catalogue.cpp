// The print catalogue's reply: taken (saved) or refused, and read. A saved catalogue reads with
// entries; a refused one leaves the last good file as it was.
#include "fuzzsupport.h"
#include "gbk.h"
#include "printcatalogue.h"
#include "profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::Scratch scratch;
    static const QByteArray good =
        "[prints]\r\nprintsnumb=1\r\n[1]\r\npcode=A6\r\n[A6]\r\nname=6\r\nx=6\r\ny=4\r\nstatus=0";
    const QString path = scratch.write(QStringLiteral("product.ini"), good);
    Profile::forget(path);
    const QString reply = gbk::decode(fuzz::bytes(data, size));
    PrintCatalogue::isAccepted(reply);
    PrintCatalogue::fileText(reply);
    const bool saved = PrintCatalogue::save(reply, path);
    const Catalogue entries = PrintCatalogue::load(path);
    if (entries.isEmpty())
        std::abort(); // a saved catalogue has entries; a refused one left the good file
    if (!saved && entries.size() != 1)
        std::abort();
    Profile::forget(path);
    return 0;
}
