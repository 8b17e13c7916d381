#include "orderconfirmation.h"

OrderConfirmation::Outcome OrderConfirmation::fromReply(const QString &reply)
{
    // In this order: a reply naming status 0 is no confirmation, whatever else it holds.
    if (FormPost::contains(reply, QStringLiteral("status=0")))
        return Outcome::UnknownError;
    if (FormPost::contains(reply, QStringLiteral("status=3")))
        return Outcome::NoBalance;
    if (FormPost::contains(reply, QStringLiteral("status=2")))
        return Outcome::DataError;
    if (FormPost::contains(reply, QStringLiteral("status=1")))
        return Outcome::Confirmed;
    return Outcome::UnknownError;
}

QString OrderConfirmation::message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Confirmed:
        return {};
    case Outcome::NoBalance:
        return QStringLiteral("扣款失败,卡内余额不足!\r\n如需继续传输,请立刻冲值!");
    case Outcome::DataError:
        return QStringLiteral("订单数据错误!");
    case Outcome::UnknownError:
        break;
    }
    return QStringLiteral("不知名的订单数据错误!");
}

OrderConfirmation::Outcome OrderConfirmation::confirm(const FormPost &post, const QString &runNumber)
{
    return fromReply(post.post(QString::fromLatin1(kConfirmPath), QStringLiteral("orderid=") + runNumber));
}

bool OrderConfirmation::createDownloadFile(const FormPost &post, const QString &remotePath,
                                           const QString &orderDirectory)
{
    const QString body =
        QStringLiteral("srcfile=") + FormPost::escape(remotePath) + QStringLiteral("&dlfile=") + orderDirectory;
    return FormPost::contains(post.post(QString::fromLatin1(kDownloadPath), body), QStringLiteral("status=1"));
}
