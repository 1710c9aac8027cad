/*
 * Collects the fragments of a video frame in arrival order and emits them as a single payload once
 * the strategy reports the frame's end. ApplyFilter checks the sequence number, lets payloads of
 * other media types or protocols through, and then drops the fragment or hands it to
 * AddPayloadToFrame and, at the frame end, to SendAccumulatedPayload. The fragment list and the
 * error flag are the shared state: a discard empties the list and raises the flag, and fragments
 * are then refused until a new frame start. No lock guards this state, so calls must not overlap.
 */
#include "VideoPayloadDefragmentizer.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Pipeline/PayloadBuilder.h"

#include <algorithm>
#include <chrono>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {
namespace {

constexpr auto kLogInterval = std::chrono::seconds(2);

// Fragments of a frame whose RTP time stamp changed midway, and fragments whose descriptor does not
// read: the frame is dropped and a key frame requested.
system::InputDropCounter vpxDefragmentizerInvalidFragments("vpx-fragment-invalid");
system::InputDropCounter vpxDefragmentizerUnreadableDescriptors("vpx-unreadable-descriptor");
// Lost or reordered payloads (a break in the sequence numbers), and the fragments dropped because
// their frame cannot be assembled; both keep their own Info lines.
system::InputDropCounter vpxDefragmentizerSequenceBreaks("vpx-sequence-break");
system::InputDropCounter vpxDefragmentizerDroppedFragments("vpx-fragment-dropped");

}  // namespace

void VideoPayloadDefragmentizer::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                             const pipeline::SharedPayloadSinkHandler& sink) {
    bool inSequence = true;
    // The number is compared before the media type is looked at, so payloads that pass through
    // also advance it. The first payload has nothing to be compared with. A repeated number is a
    // break too: after 7, a second 7 differs from 8. With arrivals 5, 7, 6, 8 the last three are
    // all breaks, since the stored number becomes whatever arrived last.
    if (inputSeqNum_ && payload->GetSequenceNumber() != *inputSeqNum_ + 1) {
        vpxDefragmentizerSequenceBreaks.CountOnly();
        ClearAccumulatedPayloadsAndRequestKeyFrame(payload, "received payload with unexpected sequence number", sink);
        inSequence = false;
    }
    inputSeqNum_ = payload->GetSequenceNumber();

    if (payload->GetMediaType() != pipeline::MediaType::kVideo ||
        payload->GetMediaProtocol() != strategy_->GetMediaProtocol()) {
        sink(payload);
        return;
    }
    bool frameStart = false;
    bool frameEnd = false;
    if (!strategy_->TryExtractPayloadDescriptorFirstLastFlags(payload->GetMediaData(), payload->GetMarker(),
                                                              &frameStart, &frameEnd)) {
        // The input number has already moved on, so the next fragment looks in sequence here. The
        // hole this leaves in a started frame is found in AddPayloadToFrame, which compares with
        // the last fragment kept.
        Drop(payload, "Unable to extract first last flags", frameStart, frameEnd, inSequence);
        return;
    }
    if (frameStart) {
        // Fragments still held at a frame start mean that the previous frame's end did not arrive.
        // A sequence break would have emptied the list above, so the input is in sequence here.
        // The old frame is discarded and the new one goes on.
        if (!currentFrameFragments_.empty()) {
            TAVRIN_DEBUG_ASSERT(inSequence && !errInCurrFrame_,
                                "[" << *this << "] programming error. isNextSequenceNumber [" << inSequence
                                    << "] should be true and errorInCurrentFrame [" << errInCurrFrame_
                                    << "] should be false. Triggered by payload [" << *payload << "], isFrameStart["
                                    << frameStart << "]");
            ClearAccumulatedPayloadsAndRequestKeyFrame(
                payload, "received in-sequence frame start without previous frame end", sink);
        }
        // Assembly resumes at a frame start, whether the flag comes from its initial value, a
        // break at this payload or the discard just above.
        if (errInCurrFrame_) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
                << "[" << *this << "] resetting error flag because received start of new frame payload [" << *payload
                << "]";
            errInCurrFrame_ = false;
        }
    }
    // Covers the rest of a broken frame: if fragment 2 of 4 is lost, fragments 3 and 4 both end
    // here.
    if (errInCurrFrame_) {
        Drop(payload, "Error in current frame", frameStart, frameEnd, inSequence);
        return;
    }
    if (currentFrameFragments_.empty() && !frameStart) {
        Drop(payload, "Waiting for frame start", frameStart, frameEnd, inSequence);
        return;
    }
    AddPayloadToFrame(payload, sink);
    // AddPayloadToFrame may have discarded the frame instead of extending it.
    // SendAccumulatedPayload then finds an empty list, sends nothing and lowers the error flag.
    if (frameEnd) {
        SendAccumulatedPayload(sink);
    }
}

// Counts and logs the fragment but changes no assembly state and sends no key-frame request.
void VideoPayloadDefragmentizer::Drop(pipeline::SharedPayloadFlow payload, const char* reason, bool frameStart,
                                      bool frameEnd, bool inSequence) const {
    vpxDefragmentizerDroppedFragments.CountOnly();
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
        << "[" << *this << "] dropping payload [" << *payload << "] because [" << reason << "]. frameStart ["
        << frameStart << "], frameEnd [" << frameEnd << "], inSequence [" << inSequence << "]";
}

// The minima go together with the fragments, so the next frame's times start from its own first
// fragment. lastPayload_ stays set, because it is consulted only while fragments are held.
void VideoPayloadDefragmentizer::ResetFrame() {
    currentFrameFragments_.clear();
    lastMinimumLocalTimestamp_.reset();
    lastMinimumSegmentStartTimeStamp_.reset();
}

void VideoPayloadDefragmentizer::ClearAccumulatedPayloadsAndRequestKeyFrame(
    pipeline::SharedPayloadFlow payload, const char* reason, const pipeline::SharedPayloadSinkHandler& sink) {
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
        << "[" << *this << "] clearing accumulated fragments and requesting key frame because [" << reason
        << "], received payload [" << *payload << "]";
    errInCurrFrame_ = true;
    ResetFrame();
    // Skipping a number leaves a gap that later filters can see: after frame 4 the counter is 5, a
    // discard makes it 6, and the next frame goes out as 6.
    ++outputSeqNum_;
    sink(controlPacketFactory_->CreatePacket(
        pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kRequiresKeyFrame),
        payload->GetPayloadIdentifier()));
}

void VideoPayloadDefragmentizer::AddPayloadToFrame(pipeline::SharedPayloadFlow payload,
                                                   const pipeline::SharedPayloadSinkHandler& sink) {
    // A frame's first fragment has no predecessor and skips these checks. ApplyFilter compares
    // with the last payload received, this block with the last fragment kept: if 10 is kept, 11 is
    // dropped for unreadable flags and 12 follows, then 12 passes the earlier test but is not 10 +
    // 1, and the frame is discarded.
    if (!currentFrameFragments_.empty()) {
        bool valid = true;
        if (!lastPayload_) {
            TAVRIN_DEBUG_ASSERT(false,
                                "lastPayload [N/A] should have been initialized. Current payload [" << *payload << "]");
            valid = false;
        } else if (payload->GetRtpTimeStamp() != (*lastPayload_)->GetRtpTimeStamp()) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
                << "[" << *this << "] expected RtpTimeStamp [" << (*lastPayload_)->GetRtpTimeStamp()
                << "] which does not match incoming payload [" << *payload << "].";
            valid = false;
        } else if (payload->GetSequenceNumber() != (*lastPayload_)->GetSequenceNumber() + 1) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
                << "[" << *this << "] expected SeqNum  [" << (*lastPayload_)->GetSequenceNumber()
                << "] which does not match incoming payload [" << *payload << "].";
            valid = false;
        }
        if (!valid) {
            TAVRIN_DROP_INPUT_TO(logger_, vpxDefragmentizerInvalidFragments)
                << "[" << *this << "] failed because [payload is invalid] [" << *payload << "]";
            ClearAccumulatedPayloadsAndRequestKeyFrame(payload, "payload is invalid", sink);
            return;
        }
    }
    std::shared_ptr<const memory::IBuffer> codecData;
    if (!strategy_->TryRemovePayloadDescriptor(payload->GetMediaData(), &codecData)) {
        TAVRIN_DROP_INPUT_TO(logger_, vpxDefragmentizerUnreadableDescriptors)
            << "[" << *this << "] failed because [failed to remove payload descriptor] [" << *payload << "]";
        ClearAccumulatedPayloadsAndRequestKeyFrame(payload, "failed to remove payload descriptor", sink);
        return;
    }
    currentFrameFragments_.push_back(std::move(codecData));
    lastPayload_ = payload;
    const int64_t local = payload->GetLocalTimeStamp().count();
    const int64_t segmentStart = payload->GetSegmentStartTimeStamp().count();
    // The joined payload carries the earliest time among its fragments, so local times 40, 30 and
    // 50 give 30. An empty minimum takes the first fragment's value.
    lastMinimumLocalTimestamp_ = lastMinimumLocalTimestamp_ ? std::min(*lastMinimumLocalTimestamp_, local) : local;
    lastMinimumSegmentStartTimeStamp_ =
        lastMinimumSegmentStartTimeStamp_ ? std::min(*lastMinimumSegmentStartTimeStamp_, segmentStart) : segmentStart;
}

void VideoPayloadDefragmentizer::SendAccumulatedPayload(const pipeline::SharedPayloadSinkHandler& sink) {
    // Runs on each way out, also when the sink throws, so a frame that was sent or given up leaves
    // no fragments, times or error flag behind.
    struct Reset {
        VideoPayloadDefragmentizer* self;
        ~Reset() {
            self->ResetFrame();
            self->errInCurrFrame_ = false;
        }
    } reset{this};
    if (currentFrameFragments_.empty()) {
        return;
    }
    if (!lastPayload_) {
        TAVRIN_DEBUG_ASSERT(false, "[" << *this << "] should have initialized lastPayload [N/A]");
        return;
    }
    if (!lastMinimumLocalTimestamp_) {
        TAVRIN_DEBUG_ASSERT(false, "[" << *this << "] should have initialized lastMinimumLocalTimestamp [N/A]");
        return;
    }
    if (!lastMinimumSegmentStartTimeStamp_) {
        TAVRIN_DEBUG_ASSERT(false, "[" << *this << "] should have initialized lastMinimumSegmentStartTimeStamp [N/A]");
        return;
    }
    // The last fragment serves as the template; the fields set below replace its own.
    pipeline::PayloadBuilder builder(*lastPayload_);
    // The fragment list is moved into the buffer, and the guard above clears the moved-from vector
    // before the next frame uses it.
    builder.WithMediaData(bufferFactory_->CreateBuffer(std::move(currentFrameFragments_)))
        .WithSequenceNumber(outputSeqNum_++)
        .WithLocalTimeStamp(pipeline::Payload::TimeStamp(*lastMinimumLocalTimestamp_))
        .WithSegmentStartTimeStamp(pipeline::Payload::TimeStamp(*lastMinimumSegmentStartTimeStamp_))
        .WithMarker(pipeline::MediaMarker::kNone);
    sink(builder.BuildPayloadWithMoving());
}

void VideoPayloadDefragmentizer::Print(std::ostream* stream) const {
    *stream << "VideoPayloadDefragmentizer[" << strategy_->GetMediaProtocol() << ", inputSeqNum=";
    if (inputSeqNum_) {
        *stream << *inputSeqNum_;
    } else {
        *stream << "N/A";
    }
    *stream << ", outputSeqNum=" << outputSeqNum_ << ", errInCurrFrame=" << errInCurrFrame_
            << ", currFrameFragments=" << currentFrameFragments_.size() << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
