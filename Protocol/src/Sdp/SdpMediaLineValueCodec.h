#pragma once

#include "Sdp/ISdpLineValueCodec.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// m=: "video 9 UDP/TLS/RTP/SAVPF 96 97"; formats that are not all payload type numbers (a data
// channel's "webrtc-datachannel") are kept as text.
class SdpMediaLineValueCodec final : public ISdpLineValueCodec {
public:
    bool TryRead(SdpLineValueType type, std::string_view value, std::shared_ptr<ISdpLineValue>* result) const override;
    bool TryWrite(const ISdpLineValue& value, std::string* text) const override;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
