#pragma once
// The program's parameters, read once at start-up and passed to whoever needs them: "param.ini"
// (section "main") and "ver_ctrl.ini" (section "version_control") of the program directory.
// Missing files and keys give the defaults; reading never creates a file.
#include "serveraddress.h"

#include <QString>

class ProgramSettings
{
public:
    static QString defaultTitle();
    static QString defaultVerTitle();
    static QString defaultMakerWeb();
    static constexpr int kDefaultReservedDay = 60;
    static constexpr const char *kDefaultUpdateDate = "2018-11-08";
    // Strings of "param.ini" are read into buffers of this many bytes.
    static constexpr int kStringBuffer = 260;

    QString programDir; // ends with '/'
    QString title = defaultTitle();
    QString vertitle = defaultVerTitle();
    QString web;          // server host, without scheme or path
    quint16 webport = 80; // port of the main program's form posts
    int httpport = 80;    // port of the shop's pages, downloads and the editor's form posts
    QString workpath;     // data directory, '/'-separated, ending with '/' (empty: not chosen yet)
    int reservedday = kDefaultReservedDay;
    QString makerweb = defaultMakerWeb();                         // the maker's address named in failure messages
    QString updateDate = QString::fromLatin1(kDefaultUpdateDate); // installed data date
    // The photo prints' keys: whether a changed size is offered to the following photos, and the
    // shop installation's store account for the print catalogue (values of at most 80 bytes).
    int applysize = 0;
    QString storeid = defaultStoreId();
    QString storepassword = defaultStorePassword();
    static QString defaultStoreId() { return QStringLiteral("1"); }
    static QString defaultStorePassword() { return QStringLiteral("kovel"); }

    static QString paramPath(const QString &programDir);   // programDir + "param.ini"
    static QString versionPath(const QString &programDir); // programDir + "ver_ctrl.ini"

    // Reads both files of `programDir`.
    static ProgramSettings read(const QString &programDir);

    // Writes the two settings the settings dialog owns into "param.ini" of `programDir`:
    // `reservedday`, then `workpath`.
    bool writeSettings(const QString &programDir) const;

    // The shop's pages, downloads and the editor's form posts.
    ServerAddress webServer() const { return ServerAddress(web, httpport); }
    // The main program's own form posts (the update check).
    ServerAddress formServer() const { return ServerAddress(web, webport); }
};
