/*
 * Turns the backend's stream creation response into the SDK's record, and a network type into the
 * number sent to the backend. Values that have no counterpart throw instead of being replaced by a
 * default.
 */
#include "Api/Protocol/KovraUtilities.h"

#include "Common/System/Checks.h"

#include "kovra.pb.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

CreateStreamData KovraUtilities::Convert(const ::kovra::CreateStreamResponse& response) {
    CreateStreamData data;
    data.streamUris.assign(response.streamuris().begin(), response.streamuris().end());
    data.options.assign(response.options().begin(), response.options().end());
    // Created even when the response has no configuration, so a converted response never carries
    // the null pointer found in default data.
    auto configuration = std::make_shared<RtcConfiguration>();
    if (response.has_rtcconfiguration()) {
        const auto& source = response.rtcconfiguration();
        for (const auto& server : source.iceservers()) {
            RtcIceServer iceServer;
            iceServer.urls.assign(server.urls().begin(), server.urls().end());
            // A server without a user name or credential leaves the field at its initial value
            // instead of storing an empty text.
            if (server.has_username()) {
                iceServer.username = server.username();
            }
            if (server.has_credential()) {
                iceServer.credential = server.credential();
            }
            configuration->iceServers.push_back(std::move(iceServer));
        }
        // An absent policy skips the switch and keeps the record's default transports.
        if (source.has_icetransportpolicy()) {
            switch (source.icetransportpolicy()) {
                case ::kovra::IceTransportPolicyAll:
                // Two backend values share one meaning here, so both map to All.
                case ::kovra::IceTransportPolicyAllToo:
                    configuration->iceTransports = RtcIceTransportsType::All;
                    break;
                case ::kovra::IceTransportPolicyRelay:
                    configuration->iceTransports = RtcIceTransportsType::Relay;
                    break;
                default:
                    TAVRIN_FAIL("Unhandled iceTransportPolicy received from protocol buffer: ["
                                << static_cast<int>(source.icetransportpolicy()) << "]");
            }
        }
    }
    // From here on the configuration is reachable only as const, so it has to be complete before
    // this move.
    data.rtcConfiguration = std::move(configuration);
    if (response.has_streamid()) {
        data.streamId = response.streamid();
    }
    data.offsetToStartOfStream = response.offsettostartofstream();
    return data;
}

int32_t KovraUtilities::Convert(const network::NetworkConnectionType& type) {
    // As an unsigned number a negative value becomes very large, so the single upper bound rejects
    // it too. The bound relies on Cellular_5G being the highest value.
    const auto value = static_cast<uint32_t>(type);
    TAVRIN_CHECK(value <= static_cast<uint32_t>(network::NetworkConnectionType::Cellular_5G),
                 "Invalid network connection type [" << type << "]");
    return static_cast<int32_t>(value);
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
