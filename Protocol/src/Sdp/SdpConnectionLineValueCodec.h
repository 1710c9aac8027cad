#pragma once

#include "Sdp/ISdpLineValueCodec.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// c=: "IN IP4 224.2.1.1/127/3": network type, address type, address, then a time to live (IP4
// only) and a number of addresses.
class SdpConnectionLineValueCodec final : public ISdpLineValueCodec {
public:
    bool TryRead(SdpLineValueType type, std::string_view value, std::shared_ptr<ISdpLineValue>* result) const override;
    bool TryWrite(const ISdpLineValue& value, std::string* text) const override;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
