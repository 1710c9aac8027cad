#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

namespace tavrin {
namespace generic {

// A number that names an object of one type; identifiers of different object types do not mix.
template <typename TObject, typename TInteger = uint32_t>
class ObjectIdentifier {
public:
    explicit ObjectIdentifier(TInteger value) : value_(value) {}

    TInteger GetValue() const { return value_; }

    bool operator==(const ObjectIdentifier& other) const { return value_ == other.value_; }
    bool operator!=(const ObjectIdentifier& other) const { return value_ != other.value_; }

    friend std::ostream& operator<<(std::ostream& stream, const ObjectIdentifier& identifier) {
        return stream << identifier.value_;
    }

private:
    TInteger value_;
};

}  // namespace generic
}  // namespace tavrin
