#pragma once

namespace tavrin {
namespace protocol {
namespace sdp {

// The SDP services of one SDK context, as the objects that build session descriptions see them.
class ISdpObjectFactory {
public:
    virtual ~ISdpObjectFactory() = default;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
