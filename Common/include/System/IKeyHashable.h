#pragma once

#include <cstddef>

namespace tavrin {
namespace system {

// A hash of a value's key; values whose keys are equal hash alike. Never leaves the process.
class IKeyHashable {
public:
    virtual ~IKeyHashable() = default;

    virtual std::size_t KeyHash() const = 0;
};

}  // namespace system
}  // namespace tavrin
