#include "loginresult.h"

std::optional<LoginResult> LoginResult::parse(const QString &address)
{
    const qsizetype hash = address.lastIndexOf(QLatin1Char('#'));
    const QStringView tail = hash < 0 ? QStringView(address) : QStringView(address).mid(hash + 1);
    if (!tail.startsWith(u"toorder"))
        return std::nullopt;

    // After "toorder" and its "|": up to seven fields, each ended by a "|"; a field without its
    // "|" (and every one after it) reads as empty.
    QString fields[7];
    qsizetype pos = tail.indexOf(QLatin1Char('|'));
    for (QString &field : fields) {
        if (pos < 0)
            break;
        const qsizetype end = tail.indexOf(QLatin1Char('|'), pos + 1);
        if (end < 0)
            break;
        field = tail.mid(pos + 1, end - pos - 1).toString();
        pos = end;
    }
    LoginResult r;
    r.runNumber = fields[0];
    r.serial = fields[1];
    r.amount = fields[2];
    r.account = fields[3];
    r.deliveryCode = fields[4];
    r.orderTime = fields[5].replace(QStringLiteral("%20"), QStringLiteral(" "));
    r.statusCode = fields[6];
    return r;
}

LoginResult::Status LoginResult::status() const
{
    if (statusCode == u"0")
        return Status::Success;
    if (statusCode == u"1")
        return Status::WrongPassword;
    if (statusCode == u"2")
        return Status::CountError;
    if (statusCode == u"3")
        return Status::NoBalance;
    if (statusCode == u"4")
        return Status::RunNumberError;
    return Status::Unknown;
}

QString LoginResult::deliveryText() const
{
    if (deliveryCode == u"1")
        return QStringLiteral("EMS邮政快递");
    if (deliveryCode == u"2")
        return QStringLiteral("物流快递");
    if (deliveryCode == u"3")
        return QStringLiteral("普通邮递");
    if (deliveryCode == u"4")
        return QStringLiteral("到店自取");
    return {};
}

QString LoginResult::failureMessage() const
{
    switch (status()) {
    case Status::Success:
        return {};
    case Status::WrongPassword:
        return QStringLiteral("用户名密码错误!");
    case Status::CountError:
        return QStringLiteral("产品统计记数出错!");
    case Status::NoBalance:
        return QStringLiteral("卡内余额不足!");
    case Status::RunNumberError:
        return QStringLiteral("订单号生成出错!");
    case Status::Unknown:
        break;
    }
    return QStringLiteral("无法确定的错误!");
}
