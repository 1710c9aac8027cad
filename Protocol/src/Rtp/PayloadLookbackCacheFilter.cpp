/*
 * Remembers recent media packets and sends one again when a control payload asks for it. A
 * container that arrives is stored, read as a resend request or left alone, and is then handed to
 * the sink in all cases. Storing moves the newest sequence number and time stamp forward;
 * answering uses the first to widen a 16-bit request to a full number and the second to judge the
 * packet's age. These values and the cache have no lock, so calls must stay on one thread.
 */
#include "Rtp/PayloadLookbackCacheFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/PayloadInfo.h"

#include <limits>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

constexpr std::chrono::seconds kPayloadLookbackCacheFilterLogInterval(2);
constexpr uint64_t kSequenceCycle = 65536;
constexpr uintptr_t kLineSize = 64;

// The lines that letting go of the payload reads first: its reference counts, which allocate_shared
// keeps just before it, and the payload itself.
void PrefetchRelease(const pipeline::Payload& payload) {
    // Rounding down to a line start keeps the 64-byte steps from missing the last line. With an
    // 8-byte long, a payload at 4200 gives 4184, rounded to 4160; for an end of 4300 the loop then
    // touches 4160, 4224 and 4288.
    const auto start = (reinterpret_cast<uintptr_t>(&payload) - 2 * sizeof(long)) & ~(kLineSize - 1);
    const auto end = reinterpret_cast<uintptr_t>(&payload) + sizeof(pipeline::Payload);
    for (uintptr_t line = start; line < end; line += kLineSize) {
        __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
    }
}

// The lines that letting go of the payload's bytes reads: the front of each block, where a pooled
// block keeps the reference counts, just before the bytes.
void PrefetchBytesRelease(const pipeline::Payload& payload) {
    if (!payload.HasMediaDataAsBuffer2()) {
        return;
    }
    const memory::Buffer2& data = payload.GetBuffer2();
    for (size_t index = 0; index < memory::Buffer2::kMaxNumberOfFragments; ++index) {
        const memory::BufferFragment& fragment = data.GetFragment(index);
        // The fragments in use are taken to come first, so the first free one ends the walk.
        if (!fragment.IsInUse()) {
            break;
        }
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(fragment.data.get()) - kLineSize),
                           1);
    }
}

}  // namespace

// The logger is cloned here and so must not be null. The newest time stamp starts at the lowest
// value, so that even a negative first time stamp replaces it.
PayloadLookbackCacheFilter::PayloadLookbackCacheFilter(
    const std::chrono::milliseconds& lookbackDuration,
    const std::shared_ptr<PayloadLookbackCacheFilterStatistics>& statistics,
    const std::shared_ptr<logging::Logger>& logger)
    : lookbackDuration_(lookbackDuration),
      statistics_(statistics),
      logger_(logger->Clone()),
      newestTimeStamp_(std::numeric_limits<int64_t>::min()) {}

void PayloadLookbackCacheFilter::Print(std::ostream* stream) const {
    *stream << "PayloadLookbackCacheFilter[]";
}

void PayloadLookbackCacheFilter::ApplyFilter(pipeline::PayloadContainer&& container,
                                             const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "PayloadLookbackCacheFilter::ApplyFilter");
    const pipeline::Payload* payload = container.payload.get();
    if (payload != nullptr) {
        if (payload->GetMediaType() != pipeline::MediaType::kControl) {
            // Storing has to come before the move into the sink below, which may leave the
            // container empty.
            Store(container);
        } else {
            const pipeline::control::ControlPayloadInfo& control = payload->GetPayloadInfo().GetControlInfo();
            if (control.GetControlPayloadType() == pipeline::control::ControlPayloadType::kRequestPacket) {
                Answer(static_cast<uint16_t>(control.GetUint64Value() & 0xffffu), sink);
            }
        }
    }
    sink(std::move(container));
}

void PayloadLookbackCacheFilter::Store(const pipeline::PayloadContainer& container) {
    const pipeline::Payload& payload = *container.payload;
    // Packet n takes the slot of packet n - 2000: numbers 2000 and 4000 both use slot 0. The slot
    // shares ownership, so a packet stays alive here until its slot is written again.
    pipeline::PayloadContainer& slot = cache_[payload.GetSequenceNumber() % kCacheSize];
    slot.payload = container.payload;
    slot.assemblyLinePayload = container.assemblyLinePayload;
    // The newest number and time stamp only grow, each on its own, so a late packet does not pull
    // the window back.
    if (payload.GetSequenceNumber() > newestSequenceNumber_) {
        newestSequenceNumber_ = payload.GetSequenceNumber();
    }
    if (payload.GetTimeStamp().count() > newestTimeStamp_) {
        newestTimeStamp_ = payload.GetTimeStamp().count();
    }
    // The packets that the next ones replace left the caches long ago: the next one's payload was
    // asked for a packet ago, now its bytes are, and the payload after it.
    const pipeline::PayloadContainer& next = cache_[(payload.GetSequenceNumber() + 1) % kCacheSize];
    if (next.payload != nullptr) {
        PrefetchBytesRelease(*next.payload);
    }
    const pipeline::PayloadContainer& afterNext = cache_[(payload.GetSequenceNumber() + 2) % kCacheSize];
    if (afterNext.payload != nullptr) {
        PrefetchRelease(*afterNext.payload);
    }
}

void PayloadLookbackCacheFilter::Answer(uint16_t requested,
                                        const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) {
    const uint64_t newest = newestSequenceNumber_;
    // The request is first placed in the newest packet's cycle. With newest 65546, request 5
    // becomes 65541, while request 65530 becomes 131066, which lies ahead of the newest and is
    // moved back to 65530.
    uint64_t extended = (newest & ~uint64_t{0xffff}) | requested;
    // A number above the newest's low bits belongs to the previous cycle; before the first cycle
    // there is none, and such a request names no packet this stream sent.
    bool inWindow = true;
    if (extended > newest) {
        if (newest < kSequenceCycle) {
            inWindow = false;
        } else {
            extended -= kSequenceCycle;
        }
    }
    // In the window, extended is at most newest, so the unsigned difference cannot wrap. Distances
    // 0 to 1999 match the slots of the cache.
    if (inWindow && newest - extended < kCacheSize) {
        const pipeline::PayloadContainer& slot = cache_[extended % kCacheSize];
        // A slot inside the window may be empty or still hold an older packet: if 4000 never
        // arrived, slot 0 may still hold 2000. Comparing the full number keeps the wrong packet
        // from being sent.
        if (slot.payload == nullptr || slot.payload->GetSequenceNumber() != extended) {
            TAVRIN_LOG_THROTTLED(logger_, Debug, kPayloadLookbackCacheFilterLogInterval)
                << "Packet [" << extended << "] was requested but we weren't able to resend it: status in loopback ["
                << (slot.payload != nullptr ? 1 : 0) << "], sequence number ["
                << (slot.payload != nullptr ? slot.payload->GetSequenceNumber() : 0) << "].";
            return;
        }
        const int64_t timeStamp = slot.payload->GetTimeStamp().count();
        int64_t age = 0;
        // A difference too large for 64 bits counts as the greatest age instead of wrapping to a
        // negative one.
        if (__builtin_sub_overflow(newestTimeStamp_, timeStamp, &age)) {
            age = std::numeric_limits<int64_t>::max();
        }
        int64_t lookback = 0;
        // The age is in microseconds, so the duration is scaled to match: 500 ms gives 500000. An
        // age of exactly 500000 is still resent, 500001 is refused.
        if (__builtin_mul_overflow(static_cast<int64_t>(lookbackDuration_.count()), int64_t{1000}, &lookback)) {
            lookback = lookbackDuration_.count() < 0 ? std::numeric_limits<int64_t>::min()
                                                     : std::numeric_limits<int64_t>::max();
        }
        if (age > lookback) {
            statistics_->AddNewNackCountForExpiredPacket();
            TAVRIN_LOG_THROTTLED(logger_, Info, kPayloadLookbackCacheFilterLogInterval)
                << "Packet won't be resent because it is too old [" << age << "us"
                << "] that is too old was requested:" << *slot.payload;
            return;
        }
        TAVRIN_LOG_THROTTLED(logger_, Debug, kPayloadLookbackCacheFilterLogInterval)
            << "Resending packet [" << extended << "] due to request.";
        // The sink gets a new container built from the slot's pointers, so the slot keeps its
        // packet and can answer the same request again.
        sink(pipeline::PayloadContainer(slot.payload, slot.assemblyLinePayload));
        return;
    }
    TAVRIN_LOG_THROTTLED(logger_, Debug, kPayloadLookbackCacheFilterLogInterval)
        << "Packet [" << extended << "] was requested but we weren't able to resend it.";
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
