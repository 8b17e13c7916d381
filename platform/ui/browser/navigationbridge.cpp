/*
 * Passes each address from the page script on, unchanged, as a signal.
 */
#include "navigationbridge.h"

void NavigationBridge::navigate(const QString &href)
{
    emit navigationRequested(href);
}
