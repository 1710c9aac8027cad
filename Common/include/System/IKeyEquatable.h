#pragma once

namespace tavrin {
namespace system {

// Equality of the part of a value that identifies it (its key), as opposed to its whole content.
template <typename T>
class IKeyEquatable {
public:
    virtual ~IKeyEquatable() = default;

    virtual bool KeyEquals(const T& other) const = 0;
};

}  // namespace system
}  // namespace tavrin
