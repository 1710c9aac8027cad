#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Sdp/SdpAttributeValueCodecFactory.h"
#include "Sdp/ISdpLineValueCodec.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// a=: the attribute name, matched exactly against the attribute table, and, behind the first colon,
// the value text read by the codec of the attribute's type. An unknown name is kept with its raw
// value and logged at Info, at most once per 5 seconds.
class SdpAttributeLineValueCodec final : public ISdpLineValueCodec {
public:
    SdpAttributeLineValueCodec(std::shared_ptr<const SdpAttributeValueCodecFactory> codecFactory,
                               std::shared_ptr<logging::Logger> logger);

    bool TryRead(SdpLineValueType type, std::string_view value, std::shared_ptr<ISdpLineValue>* result) const override;
    bool TryWrite(const ISdpLineValue& value, std::string* text) const override;

private:
    const std::shared_ptr<const SdpAttributeValueCodecFactory> codecFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
