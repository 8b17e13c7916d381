#include "loginresult.h"
