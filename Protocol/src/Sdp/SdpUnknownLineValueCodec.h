#pragma once

#include "Sdp/ISdpLineValueCodec.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// A line of a letter without a codec of its own (v=, o=, s=, t=, ...), kept byte for byte.
class SdpUnknownLineValueCodec final : public ISdpLineValueCodec {
public:
    bool TryRead(SdpLineValueType type, std::string_view value, std::shared_ptr<ISdpLineValue>* result) const override;
    bool TryWrite(const ISdpLineValue& value, std::string* text) const override;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
