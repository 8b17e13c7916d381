// FTP listings (Unix and DOS style) searched for a file's size: the first line names the file,
// the rest is the server's reply.
#include "ftpclient.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in = fuzz::bytes(data, size);
    const qsizetype cut = in.indexOf('\n');
    const QByteArray name = cut < 0 ? QByteArray("a.zip") : in.left(cut);
    const QByteArray listing = cut < 0 ? in : in.mid(cut + 1);
    // A size is never negative: a missing file is -1, nothing below.
    if (FtpClient::sizeFromListing(listing, name) < -1)
        std::abort();
    FtpClient::sizeFromListing(in, QByteArray("D\\R\\a.zip"));
    return 0;
}
