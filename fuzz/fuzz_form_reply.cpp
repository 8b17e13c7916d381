// The shop's text replies (form posts, the account and the order confirmation) and the commands
// of the product page's links, from any text.
#include "formpost.h"
#include "fuzzsupport.h"
#include "gbk.h"
#include "orderconfirmation.h"
#include "pagecommand.h"
#include "uploadaccount.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = gbk::decode(fuzz::bytes(data, size));
    FormPost::contains(text, QStringLiteral("status=0"));
    for (const char *key : {"status=", "md5code=", "filelong=", "host=", "update="})
        FormPost::value(text, QLatin1String(key));
    FormPost::value(text, QStringLiteral("update="), QString());
    FtpAccount account{QStringLiteral("shop.example"), 21, QStringLiteral("kovel"), QStringLiteral("default")};
    UploadAccount::applyReply(text, &account);
    // Whatever the reply, the host the transfer goes to is a host name.
    if (!UploadAccount::isHostName(account.host))
        std::abort();
    UploadAccount::unscramble(text);
    OrderConfirmation::message(OrderConfirmation::fromReply(text));

    const QString command = PageCommand::commandOf(text);
    for (PageCommand::Kind kind : PageCommand::match(command)) {
        PageCommand::word(kind);
        if (kind == PageCommand::OpenFrame) {
            PageCommand::parseOpenFrame(command);
            PageCommand::parseOpenFrame(command, false);
        } else if (kind == PageCommand::SelfUpFile) {
            PageCommand::selfUpFileProductList(command);
        }
    }
    PageCommand::toFraction(text);
    const QUrl url(text, QUrl::TolerantMode);
    PageCommand::takenFrom(url, url, url, QStringLiteral("shop.example"), 80);
    return 0;
}
