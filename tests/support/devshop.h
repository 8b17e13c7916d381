#pragma once
// Test fixture: starts devshop (the local shop server) on free loopback ports and stops it.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

class DevShop
{
public:
    DevShop();
    ~DevShop(); // stops the server
    DevShop(const DevShop &) = delete;
    DevShop &operator=(const DevShop &) = delete;

    // Starts devshop with its content under `root` (a fresh temporary folder when empty) and
    // waits for the JSON line with the ports it bound. Sample content is generated on start.
    bool start(const QString &root = QString());
    // Options added to the command line of the next start() (devshop/README.md), e.g.
    // {"--literal-backslash"} or "--account-port" with the FTP port of another server.
    void setArguments(const QStringList &extra) { m_extraArguments = extra; }
    void stop();
    bool running() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int httpPort() const { return m_httpPort; }
    int ftpPort() const { return m_ftpPort; }
    QString root() const { return m_root; } // served files and FTP uploads live under it
    QString ftpRoot() const;                // where FTP uploads land
    QString ftpUser() const;
    QString ftpPassword() const;
    QString url(const QString &path) const; // http://127.0.0.1:port + path

    // Fault switches (see devshop/README.md): e.g. setFault("no_content_length", "1"),
    // setFault("cut_after", "5000"), setFault("slow_ms", "200"), setFault("wrong_md5", "1"),
    // setFault("login_status", "2"), setFault("ftp_drop_after", "20000"). Empty value clears one.
    bool setFault(const QString &name, const QString &value);
    // The same, limited to request paths beginning with `pathPrefix` (empty: all) and cleared by
    // itself after it fired `times` times (0: until cleared).
    bool setFault(const QString &name, const QString &value, const QString &pathPrefix, int times = 0);
    bool clearFaults();

    // Removes a folder tree by its bytes: the sample content has GBK-named files that QDir
    // cannot name. For tests that give start() a root of their own.
    static void removeTree(const QString &folder);
    // Faults, request log, accounts and orders back to a fresh start; files stay.
    bool reset();

    // Blocking HTTP on the server's port, for tests that check the server side directly. `target`
    // is sent as it is (raw GBK bytes allowed). status is 0 when no answer came.
    struct Reply
    {
        int status = 0;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const; // first one, case-insensitive; empty if absent
        bool hasHeader(const QByteArray &name) const;
    };
    Reply request(const QByteArray &method, const QByteArray &target, const QByteArray &body = QByteArray(),
                  const QList<QPair<QByteArray, QByteArray>> &headers = {}) const;
    Reply get(const QByteArray &target) const { return request("GET", target); }
    Reply postForm(const QByteArray &target, const QByteArray &body) const;

    // What the server received since the entry with sequence number `since` (devshop/README.md
    // lists the fields: proto, method, path, user_agent, headers, body, ...).
    QList<QJsonObject> requestLog(qint64 since = 0) const;
    // The last logged request whose path (with its query) begins with `pathPrefix`; an empty
    // object when there is none.
    QJsonObject lastRequest(const QString &pathPrefix) const;
    // A query field of a logged request as devshop decoded it (GBK); "<missing>" when absent.
    static QString queryField(const QJsonObject &entry, const QString &name);
    bool clearLog();

private:
    bool control(const QByteArray &target) const;

    QStringList m_extraArguments;
    std::unique_ptr<QProcess> m_proc;
    std::unique_ptr<class QTemporaryDir> m_tmp;
    QString m_root;
    QString m_uploadRoot;
    QString m_ftpUser;
    QString m_ftpPassword;
    int m_httpPort = 0;
    int m_ftpPort = 0;
};
