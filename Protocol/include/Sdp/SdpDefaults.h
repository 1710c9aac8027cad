#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/PayloadTypeStruct.h"
#include "Protocol/Sdp/SdpAttributeValueFactory.h"
#include "Protocol/Sdp/SdpDefaultBuilderUtilities.h"
#include "Protocol/Sdp/SdpMediaBuilder.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <boost/optional.hpp>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The system's fixed choices for RTP payloads: payload type numbers, clock rates and channels of
// the formats it sends, the formats a default section of each media kind offers, and the default
// sections themselves. The tables are read-only after start-up; any thread may read them.
class SdpDefaults {
public:
    using PayloadTypeTable = std::unordered_map<pipeline::MediaProtocol, PayloadTypeStruct>;

    static constexpr SdpRtpPayloadType kOpusPayloadType = 111;
    static constexpr SdpRtpPayloadType kPulseCodeModulationUPayloadType = 0;
    static constexpr SdpRtpPayloadType kVP8PayloadType = 100;
    static constexpr SdpRtpPayloadType kH264PayloadType = 101;
    static constexpr SdpRtpPayloadType kRedPayloadType = 116;
    static constexpr SdpRtpPayloadType kUlpFecPayloadType = 117;
    static constexpr SdpRtpPayloadType kTavrinDataPayloadType = 120;
    static constexpr SdpRtpPayloadType kMpegTsPayloadType = 33;

    static const PayloadTypeTable kVideoPayloadTypes;
    static const PayloadTypeTable kAudioPayloadTypes;
    static const PayloadTypeTable kAudioInternalPayloadTypes;
    static const std::unordered_map<SdpMediaValueType, std::vector<pipeline::MediaProtocol>> kDefaultProtocols;
    static const std::unordered_set<pipeline::MediaProtocol> kSupportedMediaProtocols;

    SdpDefaults(std::shared_ptr<const SdpAttributeValueFactory> attributeValueFactory,
                std::shared_ptr<const SdpDefaultBuilderUtilities> utilities,
                std::shared_ptr<disposable::DisposableFactory> disposableFactory);

    // The video, audio, internal audio and data tables, in this order; empty for an unknown format.
    static boost::optional<PayloadTypeStruct> TryGetPayloadTypeStructForMediaProtocol(
        const pipeline::MediaProtocol& protocol);

    // The default section of the media kind: its m= line and the lines of its formats and transport.
    std::shared_ptr<SdpMediaBuilder> CreateDefaultSdpMedia(const SdpMediaValueType& type) const;
    // A section for the formats; unsupported formats are skipped, a supported one missing from the
    // table fails the check.
    std::shared_ptr<SdpMediaBuilder> CreateDefaultSdpMedia(const SdpMediaValueType& type,
                                                           const std::vector<pipeline::MediaProtocol>& protocols,
                                                           const PayloadTypeTable& mediaProtocolToPayloadTypes) const;

private:
    const std::shared_ptr<const SdpAttributeValueFactory> attributeValueFactory_;
    const std::shared_ptr<const SdpDefaultBuilderUtilities> utilities_;
    const std::shared_ptr<disposable::DisposableFactory> disposableFactory_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
