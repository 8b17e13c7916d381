#include "packageorder.h"
