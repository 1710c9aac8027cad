/*
 * Compares each raw video frame's RTP time stamp with that of the frame sent before it and sends
 * copies of the earlier frame into any gap longer than one frame duration. The frame itself then
 * follows, renumbered to come after the copies. The last frame sent is kept as the reference for
 * the next call, so frames must arrive one at a time and in order.
 */
#include "FrameRateUpsamplingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <chrono>
#include <cmath>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

namespace {

constexpr std::chrono::seconds kLogInterval{2};

// Both bounds are exclusive: the start and end values are markers, not formats.
bool IsRawVideo(pipeline::MediaProtocol protocol) {
    return protocol > pipeline::MediaProtocol::kUncompressedVideoStart &&
           protocol < pipeline::MediaProtocol::kUncompressedVideoEnd;
}

}  // namespace

void FrameRateUpsamplingFilter::Print(std::ostream* stream) const {
    *stream << "FrameRateUpsamplingFilter[desiredFrameRate=" << desiredFrameRate_ << ", previousRtpTimeStamp=";
    if (previous_) {
        *stream << (*previous_)->GetRtpTimeStamp() << ", SSRC=" << (*previous_)->GetPayloadIdentifier().GetValue();
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

void FrameRateUpsamplingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                            const pipeline::SharedPayloadSinkHandler& sink) {
    // Payloads other than video pass without touching the stored reference frame.
    if (payload->GetMediaType() != pipeline::MediaType::kVideo) {
        sink(payload);
        return;
    }
    if (!IsRawVideo(payload->GetMediaProtocol())) {
        TAVRIN_DEBUG_ASSERT(
            false, "[" << *this << "] should only be used for raw video, dropping payload [" << *payload << "]");
        return;
    }
    // With no earlier frame there is no gap to measure, so the first one keeps its number and sets
    // the base for numbering.
    if (!previous_) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
            << "[" << *this << "] sinking unaltered first frame payload [" << *payload << "]";
        sink(payload);
        previous_ = payload;
        return;
    }
    const std::shared_ptr<pipeline::Payload> previous = *previous_;
    const uint64_t current = payload->GetRtpTimeStamp();
    const uint64_t prior = previous->GetRtpTimeStamp();
    // Checked before any arithmetic, since the unsigned difference would wrap. The frame goes out
    // with its own number and becomes the new reference.
    if (current < prior) {
        TAVRIN_DEBUG_ASSERT(false, "[" << *this << "] current rtpTimeStamp [" << current
                                       << "] is earlier than prior rtpTimeStamp [" << prior << "] for SSRC ["
                                       << payload->GetPayloadIdentifier().GetValue() << "]");
        sink(payload);
        previous_ = payload;
        return;
    }
    // A duration of 0 ticks would put every filler at the prior time stamp, and the clock rate is
    // a divisor below.
    if (frameDurationInTicks_ == 0 || clockRate_ == 0) {
        // No frame duration to measure gaps by.
        sink(payload);
        previous_ = payload;
        return;
    }
    const uint64_t ticks = frameDurationInTicks_;
    uint64_t fillers = 0;
    // A gap of exactly one frame duration needs no filler.
    if (prior + ticks < current) {
        // Converts ticks to microseconds: 3000 ticks at a clock rate of 90000 give 33333.
        const auto fillerDuration = std::chrono::microseconds(
            std::llround(static_cast<double>(ticks) * 1000000.0 / static_cast<double>(clockRate_)));
        // With a prior stamp of 0, a current one of 9000 and 3000 ticks, fillers go out at 3000
        // and 6000. The loop then stops, as the next would fall on the current frame.
        for (uint64_t k = 1;; ++k) {
            pipeline::PayloadBuilder builder(previous);
            const auto filler = builder.WithSequenceNumber(previous->GetSequenceNumber() + k)
                                    .WithTimeStamp(previous->GetTimeStamp() + fillerDuration * static_cast<int64_t>(k))
                                    .WithRtpTimeStamp(prior + k * ticks)
                                    .BuildPayload();
            TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
                << "[" << *this << "] detected RTP frame duration [" << current - prior << "] longer than [" << ticks
                << "], so filling in gap with payload [" << *filler << "]";
            sink(filler);
            fillers = k;
            // At the limit the rest of the gap stays open in time, though the sequence numbers
            // remain continuous.
            if (k == kMaxFillers || prior + (k + 1) * ticks >= current) {
                break;
            }
        }
    }
    // Two fillers after number 7 take 8 and 9, so the current frame becomes 10.
    const uint64_t sequenceNumber = previous->GetSequenceNumber() + fillers + 1;
    std::shared_ptr<pipeline::Payload> out = payload;
    if (sequenceNumber != payload->GetSequenceNumber()) {
        pipeline::PayloadBuilder builder(payload);
        out = builder.WithSequenceNumber(sequenceNumber).BuildPayload();
    }
    if (fillers == 0) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
            << "[" << *this << "] RTP frame duration is within limit [" << ticks
            << "] so adjusting only sequence number of current frame payload [" << *out << "]";
    }
    sink(out);
    // Stores the renumbered frame, not the input, because the next number is counted from it.
    previous_ = out;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
