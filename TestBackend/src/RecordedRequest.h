#pragma once

#include <string>

namespace tavrin {
namespace testbackend {

// One request as the backend recorded it: secrets and tokens in `fields` read "***".
struct RecordedRequest {
    // The message type, or "GET <path>" for an HTTPS request.
    std::string type;
    std::string requestId;
    // "name=value" pairs separated by spaces.
    std::string fields;
};

}  // namespace testbackend
}  // namespace tavrin
