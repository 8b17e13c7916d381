#include "devshop.h"
