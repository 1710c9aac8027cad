#pragma once

#include <string>

namespace tavrin {
namespace exceptions {

// The exception being handled, described for a log line that says what a call threw:
//     catch (...) { TAVRIN_LOG(logger, Error) << "Work threw " << CaughtException::Describe(); }
class CaughtException {
public:
    // "[<what()>]" for a std::exception, "an exception of unknown type" for anything else, and
    // "no exception" outside a catch block.
    static std::string Describe();
};

}  // namespace exceptions
}  // namespace tavrin
