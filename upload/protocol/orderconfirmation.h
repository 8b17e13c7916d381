#pragma once
// Turning an uploaded package into a charged order ("selffiletoorder.asp"), then asking the shop
// to make its download copy ("createselfdlfile.asp").
#include "formpost.h"

#include <QString>

class OrderConfirmation
{
public:
    enum class Outcome { Confirmed, UnknownError, NoBalance, DataError };
    static constexpr const char *kConfirmPath = "/zadadirud/webif/selffiletoorder.asp";
    static constexpr const char *kDownloadPath = "/zadadirud/webif/createselfdlfile.asp";

    // The reply tested in this order: "status=0" unknown error, "status=3" balance, "status=2"
    // data error, "status=1" confirmed; anything else an unknown error.
    static Outcome fromReply(const QString &reply);
    // The message a failure shows (caption "提示!"); empty for Confirmed.
    static QString message(Outcome outcome);
    // Posts "orderid=<run number>".
    static Outcome confirm(const FormPost &post, const QString &runNumber);
    // Posts "srcfile=<remote path, escaped>&dlfile=<D\R\>"; true when the reply holds "status=1".
    static bool createDownloadFile(const FormPost &post, const QString &remotePath, const QString &orderDirectory);
};
