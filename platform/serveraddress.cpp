/*
 * Joins scheme, host, port and path; port 70000 becomes 80 and is then left out, while 8080 is
 * written.
 */
#include "serveraddress.h"

ServerAddress::ServerAddress(const QString &host, int port)
    : m_host(host), m_port(port > 0 && port <= 65535 ? port : kDefaultPort)
{
}

QString ServerAddress::base() const
{
    QString b = QStringLiteral("http://") + m_host;
    if (m_port != kDefaultPort)
        b += u':' + QString::number(m_port);
    return b;
}

QString ServerAddress::url(const QString &path) const
{
    return base() + path;
}
