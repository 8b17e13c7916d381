#pragma once
// The first page of an order's login: the shop's login page with the order's data in its address.
// The values go to the server exactly as they are given: each is GBK percent-encoded, so that a
// memo holding '&', '#', '%', '+', '=' or Chinese text neither adds, cuts nor changes a parameter.
#include "serveraddress.h"

#include <QString>

struct LoginParams
{
    QString ptlist;   // the order's statistics string, or a package's ptlist
    int editmode = 0; // kEditModeDesigned, kEditModePrints or kEditModePackage
    QString runno;    // the order's run number; "00" for a package
    QString memo;     // the order memo (after replaceMemo for an editor order)
    bool operator==(const LoginParams &) const = default;
};

class LoginAddress
{
public:
    static constexpr int kEditModeDesigned = 0;
    static constexpr int kEditModePrints = 1;
    static constexpr int kEditModePackage = 8;

    // The memo as the editor's login sends it (and keeps it): every ";" and every blank becomes
    // ",", every "--", "*/" and "/*" becomes "|".
    static QString replaceMemo(const QString &memo);
    // server.url("/zadadirud/webif/userlogin.asp?") followed by
    // "ptlist=..&editmode=..&runno=..&memo=..&errorstatus=0", each value GBK percent-encoded.
    static QString address(const ServerAddress &server, const LoginParams &params);
    // A package's product list ("p1:x:3|p2:y:1|") as its ptlist ("p1:3:20|p2:1:20|"): for each
    // item ended by "|", the text before its first ":", ":", the text after its second ":",
    // ":20|". Bounded by the list's length; an item without its "|" or without two ":" is left out.
    static QString packagePtList(const QString &productList);
    // The login parameters of a self-designed package: ptlist from its product list, editmode 8,
    // runno "00", memo "设计包上传".
    static LoginParams package(const QString &productList);
};
