#include "zipreader.h"
