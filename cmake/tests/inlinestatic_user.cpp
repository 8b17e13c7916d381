#include "inlinestatic.h"

__attribute__((visibility("default"))) int inlineUser()
{
    return ++inlineState();
}
