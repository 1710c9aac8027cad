#pragma once

#include "Common/System/TavrinException.h"

namespace tavrin {
namespace network {
namespace json {

// JSON text that cannot be read as the caller expects it.
class ParseErrorException : public system::TavrinException {
public:
    using TavrinException::TavrinException;
};

}  // namespace json
}  // namespace network
}  // namespace tavrin
