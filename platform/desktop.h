#pragma once
// What the desktop does for the program: opening an address in the system's web browser.
// Callers go through desktop(); tests install one that records instead.
#include "platform_export.h"

#include <QString>

class PLATFORM_EXPORT Desktop
{
public:
    virtual ~Desktop();
    // Opens the address in the system's browser; false when nothing could open it.
    virtual bool openUrl(const QString &url);
};

PLATFORM_EXPORT Desktop &desktop();
// nullptr restores the system's.
PLATFORM_EXPORT void setDesktop(Desktop *d);
