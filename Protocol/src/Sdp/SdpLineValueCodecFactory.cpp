#include "Protocol/Sdp/SdpLineValueCodecFactory.h"

#include "Sdp/SdpAttributeLineValueCodec.h"
#include "Sdp/SdpBandwidthLineValueCodec.h"
#include "Sdp/SdpConnectionLineValueCodec.h"
#include "Sdp/SdpMediaLineValueCodec.h"
#include "Sdp/SdpUnknownLineValueCodec.h"

namespace tavrin {
namespace protocol {
namespace sdp {

struct SdpLineValueCodecFactory::Codecs {
    Codecs(const std::shared_ptr<const SdpAttributeValueCodecFactory>& attributeCodecFactory,
           const std::shared_ptr<logging::Logger>& logger)
        : attribute(attributeCodecFactory, logger) {}

    const ISdpLineValueCodec& Get(SdpLineValueType type) const {
        switch (type) {
            case SdpLineValueType::kAttribute:
                return attribute;
            case SdpLineValueType::kBandwidthInformation:
                return bandwidth;
            case SdpLineValueType::kConnectionInformation:
                return connection;
            case SdpLineValueType::kMediaNameAndTransportAddress:
                return media;
            default:
                return unknown;
        }
    }

    const SdpUnknownLineValueCodec unknown;
    const SdpConnectionLineValueCodec connection;
    const SdpBandwidthLineValueCodec bandwidth;
    const SdpAttributeLineValueCodec attribute;
    const SdpMediaLineValueCodec media;
};

// The codecs make the lines they read themselves, in the read's arena, as the line factory would.
SdpLineValueCodecFactory::SdpLineValueCodecFactory(
    const std::shared_ptr<const SdpLineFactory>& /*lineFactory*/,
    const std::shared_ptr<const SdpAttributeValueCodecFactory>& attributeCodecFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : codecs_(std::make_shared<const Codecs>(attributeCodecFactory, logger)) {}

const ISdpLineValueReader& SdpLineValueCodecFactory::GetReader(SdpLineValueType type) const {
    return codecs_->Get(type);
}

const ISdpLineValueWriter& SdpLineValueCodecFactory::GetWriter(SdpLineValueType type) const {
    return codecs_->Get(type);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
