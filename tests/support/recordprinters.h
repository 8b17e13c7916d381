#pragma once
// Readable records in failure messages.
#include "productrecord.h"

#include <ostream>

void PrintTo(const CProductRecord &p, std::ostream *os);
