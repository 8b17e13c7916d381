// A function-local static, as a cache or a pool of the logic keeps one.
#include <atomic>

namespace {
int firstValue()
{
    static std::atomic<int> counter{0};
    return ++counter;
}
} // namespace

int &probeState()
{
    static int state = firstValue();
    return state;
}
