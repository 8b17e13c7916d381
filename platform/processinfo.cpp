#include "processinfo.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace processinfo {

bool runsAsAdministrator()
{
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false; // elevation does not change how our programs run there
#endif
}

} // namespace processinfo
