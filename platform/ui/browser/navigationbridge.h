#pragma once
// The object the injected page script talks to over the web channel: it hands on the addresses of
// clicked links and of fragment changes that the browser itself does not announce.
#include <QObject>
#include <QString>

class NavigationBridge : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    // Called from the page with the resolved address of a clicked link or the new location after a
    // fragment change, the origin of the frame it happened in (as the browser vouches for it) and
    // the origin of the top frame.
    void navigate(const QString &href, const QString &frameOrigin, const QString &topOrigin);

signals:
    void navigationRequested(const QString &href, const QString &frameOrigin, const QString &topOrigin);
};
