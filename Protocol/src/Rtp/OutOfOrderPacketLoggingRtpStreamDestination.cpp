/*
 * Watches the numbering of a packet flow without reordering or dropping anything. ApplyFilter
 * settles the common case itself, leaves every other RTP or SRTP packet to Check, and then calls
 * the sink whatever Check found. Both move the same last number forward. The SSRC is logged but
 * not compared, so streams sent through one instance would be judged against one shared number.
 */
#include "Rtp/OutOfOrderPacketLoggingRtpStreamDestination.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/PayloadFlowAccessor.h"

#include <chrono>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {
constexpr std::chrono::seconds kLogInterval{2};
constexpr uint64_t kDebugBehind = 19;
constexpr uint64_t kDebugAhead = 21;
}  // namespace

template <typename T>
OutOfOrderPacketLoggingRtpStreamDestination<T>::OutOfOrderPacketLoggingRtpStreamDestination(
    network::TrafficDirection direction, const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger)
    : direction_(direction), timeProvider_(timeProvider), logger_(logger) {}

template <typename T>
void OutOfOrderPacketLoggingRtpStreamDestination<T>::Print(std::ostream* stream) const {
    *stream << "OutOfOrderPacketLoggingRtpStreamDestination[Direction=" << direction_ << ", LastSequenceNumber=";
    if (lastSequenceNumber_) {
        *stream << *lastSequenceNumber_;
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

template <typename T>
void OutOfOrderPacketLoggingRtpStreamDestination<T>::ApplyFilter(T payload,
                                                                 const pipeline::MediaSinkHandler2<T>& sink) {
    // Looked at before the forward below, since the send form may be moved from once the sink has
    // it.
    const std::shared_ptr<pipeline::Payload>& p = pipeline::PayloadFlowAccessor::GetPayload(payload);
    if (p != nullptr &&
        (p->GetMediaType() == pipeline::MediaType::kRtp || p->GetMediaType() == pipeline::MediaType::kSrtp)) {
        const uint64_t s = p->GetSequenceNumber();
        // The number after the last one, the common case, logs nothing and moves the last one on.
        if (lastSequenceNumber_ && s > *lastSequenceNumber_ && s - *lastSequenceNumber_ == 1) {
            lastSequenceNumber_ = s;
        } else {
            // Reached by the first packet, repeats, gaps and late packets.
            Check(*p);
        }
    }
    sink(std::forward<T>(payload));
}

template <typename T>
void OutOfOrderPacketLoggingRtpStreamDestination<T>::Check(const pipeline::Payload& payload) {
    const uint64_t s = payload.GetSequenceNumber();
    if (lastSequenceNumber_) {
        const uint64_t l = *lastSequenceNumber_;
        // Compared without forming l - 19 or l + 21, which could wrap near the ends of the range.
        const bool expected = s - l == 1 || s == l || s - l == 2;
        if (!expected) {
            // The larger number is the one subtracted from, so the unsigned difference cannot
            // wrap. With a last number of 100, 103 to 121 and 81 to 99 give a Debug line, 122 and
            // 80 a Warn line.
            const bool small = s > l ? s - l <= kDebugAhead : l - s <= kDebugBehind;
            if (small) {
                TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
                    << direction_ << " Out of order packet LastSeqNr [" << l << "] SeqNr [" << s << "] with SSRC ["
                    << payload.GetPayloadIdentifier().GetValue() << "] mediaType [" << payload.GetMediaType() << "]";
            } else {
                TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
                    << direction_ << " Out of order packet LastSeqNr [" << l << "] SeqNr [" << s << "] with SSRC ["
                    << payload.GetPayloadIdentifier().GetValue() << "] mediaType [" << payload.GetMediaType() << "]";
            }
        }
    }
    // A late packet does not pull the number back: after 100, a 95 leaves 100 in place and 101
    // still takes the quiet path. A jump forward is adopted at once, so the packets that follow it
    // are not reported again.
    if (!lastSequenceNumber_ || s >= *lastSequenceNumber_) {
        lastSequenceNumber_ = s;
    }
}

// The member bodies are visible only in this file and the header declares both forms extern, so a
// further T needs its own line here or it will not link.
template class OutOfOrderPacketLoggingRtpStreamDestination<const std::shared_ptr<pipeline::Payload>&>;
template class OutOfOrderPacketLoggingRtpStreamDestination<pipeline::PayloadContainer&&>;

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
