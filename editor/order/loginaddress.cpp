#include "loginaddress.h"
