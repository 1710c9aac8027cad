#pragma once

#include "Protocol/Rtcp/IRtcpSourceRetriever.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Answers every SSRC with its one source: feeds exactly one in-process stream.
template <typename T>
class SingleSourceRtcpSourceRetriever final : public IRtcpSourceRetriever<T> {
public:
    explicit SingleSourceRtcpSourceRetriever(std::shared_ptr<T> source) : source_(std::move(source)) {}

    bool TryGetSource(const rtp::parsing::RtpSsrc& /*ssrc*/, std::shared_ptr<T>* source) const override {
        *source = source_;
        return true;
    }

private:
    const std::shared_ptr<T> source_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
