#pragma once

#include "Protocol/Rtp/IRtpMessageSource.h"
#include "Protocol/Rtp/Nack.h"
#include "Protocol/Rtp/NewFrame.h"
#include "Protocol/Rtp/StreamIdentifier.h"

namespace tavrin {
namespace protocol {
namespace rtp {

// An RTP receive path's way into one stream: packets, and what the path learns of them.
class IRtpMessageSourceWithFeedback : public IRtpMessageSource {
public:
    virtual void PublishNack(const Nack& nack) = 0;
    virtual void PublishNewFrame(const NewFrame& frame) = 0;
    virtual StreamIdentifier GetIdentifier() const = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
