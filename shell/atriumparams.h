#pragma once
// The two parameter files of the program directory: "param.ini" (section "main") and
// "ver_ctrl.ini" (section "version_control"). Missing files and keys give the defaults; reading
// never creates a file.
#include <QString>

class AtriumParams
{
public:
    static QString defaultTitle();
    static QString defaultVerTitle();
    static constexpr int kDefaultReservedDay = 60;
    static constexpr const char *kDefaultUpdateDate = "2018-11-08";
    // Strings of "param.ini" are read into buffers of this many bytes.
    static constexpr int kStringBuffer = 260;

    QString title = defaultTitle();
    QString vertitle = defaultVerTitle();
    QString web;          // server host, without scheme or path
    quint16 webport = 80; // port of the form posts
    int httpport = 80;    // port of the browser's and the downloads' addresses
    QString workpath;     // data directory, '/'-separated, ending with '/' (empty: not chosen yet)
    int reservedday = kDefaultReservedDay;
    QString updateDate = QString::fromLatin1(kDefaultUpdateDate); // installed data date

    static QString paramPath(const QString &programDir);   // programDir + "param.ini"
    static QString versionPath(const QString &programDir); // programDir + "ver_ctrl.ini"

    // Reads both files of `programDir` (which ends with '/').
    static AtriumParams read(const QString &programDir);

    // Writes the two settings the settings dialog owns: `reservedday`, then `workpath`.
    bool writeSettings(const QString &programDir) const;

    // "http://host" with ":port" unless the port is 80.
    static QString serverBase(const QString &host, int port);
    QString browserBase() const { return serverBase(web, httpport); }
};
