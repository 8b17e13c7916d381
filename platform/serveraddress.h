#pragma once
// The one builder of server addresses: "http://host" with ":port" written when a port is set and
// is not 80, then the path.
#include "platform_export.h"

#include <QString>

class PLATFORM_EXPORT ServerAddress
{
public:
    static constexpr int kDefaultPort = 80;

    ServerAddress() = default;
    // A port outside 1..65535 means "not set": the default port.
    explicit ServerAddress(const QString &host, int port = kDefaultPort);

    QString host() const { return m_host; }
    int port() const { return m_port; }
    bool isValid() const { return !m_host.isEmpty(); }

    // "http://host" or "http://host:port".
    QString base() const;
    // base() + path; the path starts with '/'.
    QString url(const QString &path) const;

    bool operator==(const ServerAddress &) const = default;

private:
    QString m_host;
    int m_port = kDefaultPort;
};
