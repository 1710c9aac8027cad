#pragma once

#include <cstdint>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// The answer of one discovery GET.
struct KovraEndpointGetResult {
    std::string body;
    // Microseconds from the start of the answered attempt to the end of reading the body.
    int64_t totalTime = 0;
    // Microseconds from the end of writing the request to the end of reading the body.
    int64_t latency = 0;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
