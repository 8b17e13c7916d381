#include "orderlogindlg.h"
