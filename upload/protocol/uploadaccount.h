#pragma once
// The upload account: where the uploads go. The shop's account query names the FTP server; a
// password of 20 or more characters arrives scrambled and is turned back here.
#include "formpost.h"
#include "ftpclient.h"

#include <QString>

class UploadAccount
{
public:
    static constexpr int kScrambledLength = 20;
    static constexpr const char *kPath = "/zadadirud/clientupload/GetServerInfo.asp";

    // The password as the account reply carries it, made plain again: shorter than 20 characters
    // it is used as it stands; otherwise the first 20 characters are unscrambled.
    static QString unscramble(const QString &password);
    // Copies "host=", "user=", "password=" (unscrambled) and "port=" that the reply carries into
    // `account`; a value that reads as empty, a host that is no host name or address, or a port
    // that is no port number, leaves the one held. False, with the account unchanged, when the reply lacks "status=0".
    static bool applyReply(const QString &reply, FtpAccount *account);
    // A host name (letters, digits and "-" in dot-separated labels), a dotted IPv4 address or an
    // IPv6 literal without zone (which the reply may also give in brackets).
    static bool isHostName(const QString &host);
    // The upload queue's query: "usercode=<user code>".
    static bool queryByUserCode(const FormPost &post, const QString &userCode, FtpAccount *account);
    // The editor's query: "runnumber=<run number>". Only gates the upload: the editor sends over
    // HTTP to its own web host.
    static bool queryByRunNumber(const FormPost &post, const QString &runNumber);
};
