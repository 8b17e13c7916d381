#include "unfinishedorderdlg.h"
