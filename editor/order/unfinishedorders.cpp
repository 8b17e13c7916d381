#include "unfinishedorders.h"
