#pragma once

namespace tavrin {
namespace protocol {
namespace sdp {

// The interpreted format parameters of one payload type; consumers reach the concrete class by a
// run-time cast.
class ISdpMediaFormatParameters {
public:
    virtual ~ISdpMediaFormatParameters() = default;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
