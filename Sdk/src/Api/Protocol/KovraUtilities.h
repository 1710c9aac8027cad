#pragma once

#include "Api/Protocol/CreateStreamData.h"

#include "Common/Network/NetworkConnectionType.h"

namespace kovra {
class CreateStreamResponse;
}  // namespace kovra

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// Conversions between the backend's kovra messages and the SDK's records.
class KovraUtilities {
public:
    // The created stream's id, URIs, options, offset and ICE configuration (transports "all" unless the
    // backend asks for relay).
    static CreateStreamData Convert(const ::kovra::CreateStreamResponse& response);
    // The number the backend knows the type by; throws TavrinException for a value outside the type.
    static int32_t Convert(const network::NetworkConnectionType& type);
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
