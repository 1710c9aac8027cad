/*
 * Reads the retransmission settings, playout delay and clock rate of one stream from its SDP media
 * and answers queries with those values or with fixed defaults. The constructor does all the
 * lookups and stores each optional setting only if it was found, so the getters just choose
 * between stored value and default. The maximum payload age is the exception: it is derived from
 * the playout delay.
 */
#include "Rtp/RtpStreamSourcePipelineParameters.h"

#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"

#include <cmath>
#include <limits>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

using sdp::SdpAttributeValueType;

// Nine tenths, rounded half away from zero and held in the signed 64-bit range.
std::chrono::milliseconds NineTenths(std::chrono::milliseconds value) {
    // For example, 1000 ms gives 900 ms, and 5 ms gives 4.5, which rounds to 5 ms.
    const double scaled = std::round(static_cast<double>(value.count()) * 0.9);
    // The bound is 2^63, which a double holds exactly, unlike the largest int64_t. Converting a
    // double at or above it to int64_t would be undefined, hence the test before the cast.
    if (scaled >= 9223372036854775808.0) {
        return std::chrono::milliseconds(std::numeric_limits<int64_t>::max());
    }
    if (scaled <= -9223372036854775808.0) {
        return std::chrono::milliseconds(std::numeric_limits<int64_t>::min());
    }
    return std::chrono::milliseconds(static_cast<int64_t>(scaled));
}

// Copies the interval out, so the result does not depend on the shared pointer, which the
// constructor reuses for the next lookup.
boost::optional<sdp::Interval> Optional(bool found, const std::shared_ptr<const sdp::Interval>& interval) {
    return found && interval != nullptr ? boost::optional<sdp::Interval>(*interval) : boost::none;
}

}  // namespace

// This default and the two below set only the plain interval; both optional parts stay empty.
const sdp::Interval RtpStreamSourcePipelineParameters::kDefaultInitialRetransmitTimeout{std::chrono::milliseconds(10),
                                                                                        boost::none, boost::none};
const sdp::Interval RtpStreamSourcePipelineParameters::kDefaultRetryRetransmitTimeout{std::chrono::milliseconds(100),
                                                                                      boost::none, boost::none};
const sdp::Interval RtpStreamSourcePipelineParameters::kDefaultMaxRetransmitPayloadAge{std::chrono::milliseconds(700),
                                                                                       boost::none, boost::none};

// The media is read here once, so later changes to the SDP do not reach an existing object.
RtpStreamSourcePipelineParameters::RtpStreamSourcePipelineParameters(const std::shared_ptr<sdp::SdpMedia>& media) {
    std::shared_ptr<const sdp::Interval> interval;
    // The playout delay of the media alone; one at session level is not consulted.
    bool found = sdp::SdpAccessHelper::TryGetInterval(media, SdpAttributeValueType::kXPlayoutDelay, &interval);
    playoutDelay_ = Optional(found, interval);
    // Cleared before each further lookup, so that an earlier attribute's interval cannot be taken
    // for the next one's.
    interval.reset();
    found =
        sdp::SdpAccessHelper::TryGetIntervalFromMediaOrParent(media, SdpAttributeValueType::kXRtxTimeout, &interval);
    retransmitTimeout_ = Optional(found, interval);
    interval.reset();
    found = sdp::SdpAccessHelper::TryGetIntervalFromMediaOrParent(media, SdpAttributeValueType::kXRtxRetryTimeout,
                                                                  &interval);
    retransmitRetryTimeout_ = Optional(found, interval);
    // Shared by both lookups, but stored only after a successful one.
    unsigned long count = 0;
    if (sdp::SdpAccessHelper::TryGetGenericSingleFromMediaOrParent(media, SdpAttributeValueType::kXRtxMaxRetransmits,
                                                                   &count)) {
        maxRetransmits_ = count;
    }
    if (sdp::SdpAccessHelper::TryGetGenericSingleFromMediaOrParent(
            media, SdpAttributeValueType::kXRtxMaxOutstandingRequests, &count)) {
        maxOutstandingRequests_ = count;
    }
    clockRate_ = sdp::SdpAccessHelper::GetFirstClockRate(media);
}

sdp::Interval RtpStreamSourcePipelineParameters::GetInitialRetransmitTimeout() const {
    return retransmitTimeout_ ? *retransmitTimeout_ : kDefaultInitialRetransmitTimeout;
}

sdp::Interval RtpStreamSourcePipelineParameters::GetRetryRetransmitTimeout() const {
    return retransmitRetryTimeout_ ? *retransmitRetryTimeout_ : kDefaultRetryRetransmitTimeout;
}

// Tests for presence, not for value: a 0 given in the SDP is returned as 0 and does not bring in
// the default.
uint64_t RtpStreamSourcePipelineParameters::GetMaxRetransmitRequestsPerPacket() const {
    return maxRetransmits_ ? *maxRetransmits_ : kDefaultMaxRetransmitRequestsPerPacket;
}

uint64_t RtpStreamSourcePipelineParameters::GetMaxPendingRetransmitRequests() const {
    return maxOutstandingRequests_ ? *maxOutstandingRequests_ : kDefaultMaxPendingRetransmitRequests;
}

// Without a playout delay the default applies unscaled. Otherwise the age stays a tenth below the
// delay, leaving time for a packet to be used before playout: a delay of 1000 ms with a maximum of
// 2000 ms gives 900 and 1800 ms. The deviation multiple is a factor, not a duration, and is copied
// as it is.
sdp::Interval RtpStreamSourcePipelineParameters::GetMaxRetransmitPayloadAge() const {
    if (!playoutDelay_) {
        return kDefaultMaxRetransmitPayloadAge;
    }
    sdp::Interval age;
    age.interval = NineTenths(playoutDelay_->interval);
    age.stdDevMultiple = playoutDelay_->stdDevMultiple;
    if (playoutDelay_->maxInterval) {
        age.maxInterval = NineTenths(*playoutDelay_->maxInterval);
    }
    return age;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
