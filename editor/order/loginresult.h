#pragma once
// The outcome of an order's login: the shop's last page navigates to an address whose text after
// the last "#" begins with "toorder", followed by "|"-terminated fields.
#include <QString>

#include <optional>

struct LoginResult
{
    enum class Status {
        Success,        // "0"
        WrongPassword,  // "1"
        CountError,     // "2"
        NoBalance,      // "3"
        RunNumberError, // "4"
        Unknown,        // anything else, an empty status among them
    };

    QString runNumber;    // field 1
    QString serial;       // field 2, not used
    QString amount;       // field 3
    QString account;      // field 4
    QString deliveryCode; // field 5
    QString orderTime;    // field 6, with "%20" turned into blanks
    QString statusCode;   // field 7; empty when it has no terminating "|"

    // The result of an address about to be navigated to; nullopt when the text after its last
    // "#" (the whole address when there is none) does not begin with "toorder". A field without
    // its terminating "|" reads as empty.
    static std::optional<LoginResult> parse(const QString &address);

    Status status() const;
    bool succeeded() const { return status() == Status::Success; }
    // "EMS邮政快递", "物流快递", "普通邮递", "到店自取" for codes 1-4; empty otherwise.
    QString deliveryText() const;
    // The message a failure shows (caption "提示!"); empty for success.
    QString failureMessage() const;
    // "12.50(RMB)".
    QString amountText() const { return amount + QStringLiteral("(RMB)"); }

    bool operator==(const LoginResult &) const = default;
};
