#pragma once

namespace tavrin {
namespace exceptions {

// Turns exceptions and signals into text; the catchers require a PosixExceptionPrinter.
class IExceptionPrinter {
public:
    virtual ~IExceptionPrinter() = default;
};

}  // namespace exceptions
}  // namespace tavrin
