#pragma once

#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Finds the in-process stream (its RTCP-facing side) that owns an SSRC.
template <typename T>
class IRtcpSourceRetriever {
public:
    virtual ~IRtcpSourceRetriever() = default;

    // True with the SSRC's source; false, out-parameter untouched, when it has none.
    virtual bool TryGetSource(const rtp::parsing::RtpSsrc& ssrc, std::shared_ptr<T>* source) const = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
