#pragma once
// The libraries the export check is tried on: one class exported as the deliverables export theirs.
#include <memory>
#include <string>

#define PROBE_EXPORT __attribute__((visibility("default")))
#define PROBE_NO_EXPORT __attribute__((visibility("hidden")))

class PROBE_EXPORT Exported
{
public:
    Exported();
    ~Exported();
    int value() const;

private:
    // In the clean library hidden, as it must be; in the leaking one not.
#ifdef PROBE_LEAK_PRIVATE
    struct Private;
#else
    struct PROBE_NO_EXPORT Private;
#endif
    std::unique_ptr<Private> d;
};
