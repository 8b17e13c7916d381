#pragma once
// Export macro of the DesignCore shared library.
#include <QtGlobal>

#if defined(DESIGNCORE_BUILD)
#define DESIGNCORE_EXPORT Q_DECL_EXPORT
#else
#define DESIGNCORE_EXPORT Q_DECL_IMPORT
#endif
