#pragma once

#include "Common/Logging/Logger.h"
#include "Sdp/ISdpAttributeValueCodec.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// x-mbr: a key, then a blank and parameters "name=value" separated by ";". Unknown names are kept
// and logged at Info, at most once per 5 seconds.
class SdpXMultiBitRateAttributeValueCodec final : public ISdpAttributeValueCodec {
public:
    explicit SdpXMultiBitRateAttributeValueCodec(std::shared_ptr<logging::Logger> logger)
        : logger_(std::move(logger)) {}

    bool TryRead(SdpAttributeValueType type, std::string_view value,
                 std::shared_ptr<ISdpAttributeValue>* result) const override;
    bool TryWrite(const ISdpAttributeValue& value, std::string* text) const override;

private:
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
