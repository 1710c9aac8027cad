#pragma once

#include <ostream>

namespace tavrin {
namespace system {

// Base of nearly every interface: a one-line description for logs.
class IPrintable {
public:
    virtual ~IPrintable() = default;

    virtual void Print(std::ostream* stream) const = 0;
};

inline std::ostream& operator<<(std::ostream& stream, const IPrintable& printable) {
    printable.Print(&stream);
    return stream;
}

}  // namespace system
}  // namespace tavrin
