#pragma once

namespace tavrin {
namespace system {

// A strict weak order over the part of a value that identifies it (its key).
template <typename T>
class IKeyLessThan {
public:
    virtual ~IKeyLessThan() = default;

    virtual bool KeyLess(const T& other) const = 0;
};

}  // namespace system
}  // namespace tavrin
