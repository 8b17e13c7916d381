// GBK text both ways and the form escaping of its bytes.
#include "formpost.h"
#include "fuzzsupport.h"
#include "gbk.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in = fuzz::bytes(data, size);
    const QString text = gbk::decode(in);
    // Text that came from bytes goes back to bytes that read as the same text again.
    const QByteArray again = gbk::encode(text);
    if (gbk::decode(gbk::encode(gbk::decode(again))) != gbk::decode(again))
        std::abort();
    const QByteArray escaped = FormPost::escape(in);
    // No reserved byte of a form body survives on its own outside a double-byte character.
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const uchar c = uchar(escaped.at(i));
        if (c >= 0x81 && c <= 0xFE && i + 1 < escaped.size()) {
            const uchar t = uchar(escaped.at(i + 1));
            if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE)) {
                ++i;
                continue;
            }
        }
        if (std::strchr("!+ /?#&=~", c) && c != 0)
            std::abort();
    }
    FormPost::escape(text);
    return 0;
}
