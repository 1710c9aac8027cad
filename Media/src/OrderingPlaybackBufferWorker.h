#pragma once

#include "Media/IPayloadInsertionTimeStampStrategy.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/IObservable.h"
#include "Pipeline/Threading/IBufferWorker.h"

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>

namespace tavrin {
namespace media {

// Puts the payloads of one stream back into sequence-number order. A payload after a gap waits for
// the missing ones, but never longer than the hold duration from its insertion time; then the worker
// gives up on them. Late and duplicate payloads are dropped; FlushPackets sends everything held.
// Runs on its thread filter's consumer thread; only the hold duration is set from outside.
class OrderingPlaybackBufferWorker final : public pipeline::threading::IBufferWorker {
public:
    using DurationObservable = observable::IObservable<std::chrono::microseconds, std::exception>;

    OrderingPlaybackBufferWorker(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                 const std::shared_ptr<const IPayloadInsertionTimeStampStrategy>& strategy,
                                 const std::shared_ptr<logging::Logger>& logger,
                                 const std::shared_ptr<DurationObservable>& holdDuration = nullptr);
    ~OrderingPlaybackBufferWorker() override;

    // Any thread; applies to payloads already held.
    void SetHoldDuration(std::chrono::microseconds holdDuration);

    void ProcessIncomingPayload(
        const std::shared_ptr<pipeline::Payload>& payload,
        const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;
    bool ShouldScheduleOverDuePayloadDelegate() const override { return true; }
    void SendOverduePayloads() override;
    boost::optional<std::chrono::microseconds> GetTimeUntilNextOverduePayload() const override;
    void Print(std::ostream* stream) const override;

private:
    struct PayloadMapEntry {
        uint64_t sequenceNumber;
        int64_t timestamp;
        std::shared_ptr<pipeline::Payload> payload;
        pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&> sink;
    };
    struct BySequenceNumber {};
    struct ByTimestamp {};
    using PayloadMap = boost::multi_index_container<
        PayloadMapEntry,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_unique<
                boost::multi_index::tag<BySequenceNumber>,
                boost::multi_index::member<PayloadMapEntry, uint64_t, &PayloadMapEntry::sequenceNumber>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByTimestamp>,
                boost::multi_index::member<PayloadMapEntry, int64_t, &PayloadMapEntry::timestamp>>>>;

    void SendPayloadMapEntry(const PayloadMapEntry& entry);
    void SendAndEraseConsecutivePayloads();
    // Sends and erases every entry up to the given sequence number; returns how many.
    size_t SendAndErasePayloadsUpTo(uint64_t sequenceNumber);

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const IPayloadInsertionTimeStampStrategy> strategy_;
    const std::shared_ptr<logging::Logger> logger_;
    // Shared with the subscription, which may deliver on any thread.
    const std::shared_ptr<std::atomic<int64_t>> holdDuration_;
    std::unique_ptr<disposable::IDisposable> holdDurationSubscription_;
    uint64_t lastSentSeqNr_ = 0;
    PayloadMap payloadMap_;
    bool hasSentFirstPayload_ = false;
};

}  // namespace media
}  // namespace tavrin
