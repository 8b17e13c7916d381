#include <gtest/gtest.h>
TEST(KillQueue, Placeholder) {}
