#pragma once

#include "Sdk/Room/Stream.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

class StreamHelper {
public:
    // Either track enabled.
    static bool IsActive(const tavrin::room::Stream& stream);
    // The URI is a stream URI of the kovra scheme.
    static bool IsKovraStream(const tavrin::room::Stream& stream);
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
