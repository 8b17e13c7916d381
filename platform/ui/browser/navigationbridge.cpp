#include "navigationbridge.h"

void NavigationBridge::navigate(const QString &href, const QString &frameOrigin, const QString &topOrigin)
{
    emit navigationRequested(href, frameOrigin, topOrigin);
}
