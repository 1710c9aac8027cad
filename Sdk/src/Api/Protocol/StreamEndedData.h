#pragma once

#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// What the backend says about a stream that ended.
struct StreamEndedData {
    std::string reason;
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
