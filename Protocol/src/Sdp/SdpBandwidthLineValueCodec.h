#pragma once

#include "Sdp/ISdpLineValueCodec.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// b=: "AS:256", a modifier and a number.
class SdpBandwidthLineValueCodec final : public ISdpLineValueCodec {
public:
    bool TryRead(SdpLineValueType type, std::string_view value, std::shared_ptr<ISdpLineValue>* result) const override;
    bool TryWrite(const ISdpLineValue& value, std::string* text) const override;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
