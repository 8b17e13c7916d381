#include "exporting.h"

#include <vector>

struct Exported::Private
{
    int compute() const;
    std::vector<std::string> names;
};

int Exported::Private::compute() const
{
    return int(names.size());
}

#ifdef PROBE_LEAK_WEAK
// A standard template instantiated on standard types: its members are weak and of default
// visibility, whatever the compiler was told.
template class std::vector<std::string>;
#endif

Exported::Exported() : d(std::make_unique<Private>()) {}

Exported::~Exported() = default;

int Exported::value() const
{
    return d->compute();
}
