#pragma once
// Test fixture: starts devshop (the local shop server) on free loopback ports and stops it.
#include <QProcess>
#include <QString>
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
    bool clearFaults();

private:
    std::unique_ptr<QProcess> m_proc;
    std::unique_ptr<class QTemporaryDir> m_tmp;
    QString m_root;
    int m_httpPort = 0;
    int m_ftpPort = 0;
};
