#pragma once

#include "Common/Memory/Buffer2.h"
#include "Payload.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace pipeline {

// Changes the fields of a payload where it lies, so that no new payload need be built: for a stage
// of a road whose maker handed the payload over (HandOver) and which holds the only reference, so
// that no one can see the change. The stage then passes the same payload on; one that cannot
// rewrite builds a new payload with PayloadBuilder instead.
class PayloadRewriter {
public:
    // Marks a payload that the caller, its only holder, passes down a road and never reads again;
    // does nothing when others hold it too. The stages it crosses pass it on and do not read it
    // after their sink returns.
    static void HandOver(const std::shared_ptr<Payload>& payload);

    // Ends the hand-over of a payload that its only holder passes to several readers; does nothing to a
    // payload that others hold too or that was not handed over.
    static void EndHandOver(const std::shared_ptr<Payload>& payload) {
        // The mark is read first: only a sole holder writes it, which a caller holding it cannot race.
        if (payload != nullptr && payload->handedOver_ && IsSoleHolder(payload)) {
            payload->handedOver_ = false;
        }
    }

    // True when the payload was handed over and the caller's reference is its only holder. A holder
    // that let go on another thread is done with the payload before it is rewritten.
    static bool CanRewrite(const std::shared_ptr<Payload>& payload) {
        return IsSoleHolder(payload) && payload->handedOver_;
    }

    // Fails with TavrinException unless CanRewrite(payload).
    explicit PayloadRewriter(const std::shared_ptr<Payload>& payload) : payload_(Rewritable(payload)) {}

    PayloadRewriter(const PayloadRewriter&) = delete;
    PayloadRewriter& operator=(const PayloadRewriter&) = delete;

    // Fails with TavrinException when the payload holds its data as an IBuffer.
    PayloadRewriter& WithMediaData(memory::Buffer2&& buffer);

    // The payload's Buffer2 media data, to change where it lies; fails as Payload::GetBuffer2 does
    // when the payload has none.
    memory::Buffer2& GetMediaData();

    // Every field PayloadDeriver::Derive(from, data, mediaType, info) gives a new payload, written
    // over this one's: a stage makes its next payload in one it made before and got back alone.
    // Fails with TavrinException when the payload holds its data as an IBuffer.
    PayloadRewriter& WithFieldsDerivedFrom(const Payload& from, memory::Buffer2&& data, MediaType mediaType,
                                           const PayloadInfo& info);

    // Lets the media data go, so that its blocks return while the payload is kept for reuse.
    PayloadRewriter& WithoutMediaData() {
        payload_.mediaDataAsBuffer2_.reset();
        return *this;
    }

    PayloadRewriter& WithMediaType(MediaType value) {
        payload_.mediaType_ = value;
        return *this;
    }
    PayloadRewriter& WithMediaProtocol(MediaProtocol value) {
        payload_.mediaProtocol_ = value;
        return *this;
    }
    PayloadRewriter& WithDuration(const Payload::Duration& value) {
        payload_.duration_ = value;
        return *this;
    }
    PayloadRewriter& WithSequenceNumber(uint64_t value) {
        payload_.sequenceNumber_ = value;
        return *this;
    }
    PayloadRewriter& WithTimeStamp(const Payload::TimeStamp& value) {
        payload_.timeStamp_ = value;
        return *this;
    }
    PayloadRewriter& WithRtpTimeStamp(uint64_t value) {
        payload_.rtpTimeStamp_ = value;
        return *this;
    }
    PayloadRewriter& WithPayloadIdentifier(const PayloadIdentifier& value) {
        payload_.payloadIdentifier_ = value;
        return *this;
    }
    PayloadRewriter& WithPayloadInfo(const PayloadInfo& value) {
        payload_.payloadInfo_ = value;
        return *this;
    }
    // Ends the hand-over: the payload leaves the road for holders that share it (a stream's
    // subscribers each see the same payload), so no stage after them may rewrite it.
    PayloadRewriter& WithoutHandOver() {
        payload_.handedOver_ = false;
        return *this;
    }

private:
    static bool IsSoleHolder(const std::shared_ptr<Payload>& payload) {
        if (payload == nullptr || payload.use_count() != 1) {
            return false;
        }
        // Pairs with the release of the last other holder's reference.
        std::atomic_thread_fence(std::memory_order_acquire);
        return true;
    }

    static Payload& Rewritable(const std::shared_ptr<Payload>& payload) {
        if (!CanRewrite(payload)) {
            FailNotRewritable(payload);
        }
        return *payload;
    }
    __attribute__((noinline, cold)) static void FailNotRewritable(const std::shared_ptr<Payload>& payload);

    Payload& payload_;
};

}  // namespace pipeline
}  // namespace tavrin
