#pragma once

#include <cstdint>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// What can go wrong with a subscribed stream while it has not ended.
enum class StreamError : int32_t {
    // No data arrived within a while after the backend protocol came back online.
    NoData = 1,
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
