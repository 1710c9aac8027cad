#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Pipeline/Threading/IBufferWorker.h"

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace media {

// Merges the payloads of several streams into one sequence in media-time order: a payload goes on
// once every known stream has a later or equal one buffered, or once it has waited the hold
// duration beyond its time on the local clock. Runs on its thread filter's consumer thread.
class MultiplexingPlaybackBufferWorker final : public pipeline::threading::IBufferWorker {
public:
    static constexpr int64_t kInitialSentTime = std::numeric_limits<int64_t>::min();

    MultiplexingPlaybackBufferWorker(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                     const std::shared_ptr<logging::Logger>& logger, bool areSsrcsRemovable,
                                     std::vector<std::string> tags,
                                     const std::unordered_set<pipeline::PayloadIdentifier>& ssrcs);

    // Any thread; every creator sets it before payloads flow.
    void SetHoldDuration(std::chrono::microseconds holdDuration) { holdDuration_.store(holdDuration.count()); }

    void ProcessIncomingPayload(
        const std::shared_ptr<pipeline::Payload>& payload,
        const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;
    bool ShouldScheduleOverDuePayloadDelegate() const override { return true; }
    void SendOverduePayloads() override;
    boost::optional<std::chrono::microseconds> GetTimeUntilNextOverduePayload() const override;
    void Print(std::ostream* stream) const override;

private:
    struct PayloadMapEntry {
        pipeline::PayloadIdentifier ssrc;
        int64_t timeStamp;
        std::shared_ptr<pipeline::Payload> payload;
        pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&> sink;
    };
    struct ByTimeStamp {};
    struct BySsrc {};
    using PayloadMap = boost::multi_index_container<
        PayloadMapEntry,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByTimeStamp>,
                boost::multi_index::member<PayloadMapEntry, int64_t, &PayloadMapEntry::timeStamp>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<BySsrc>,
                boost::multi_index::member<PayloadMapEntry, pipeline::PayloadIdentifier, &PayloadMapEntry::ssrc>>>>;
    using TimeIterator = PayloadMap::index<ByTimeStamp>::type::iterator;

    void SendAndErasePayloadsUpTo(TimeIterator position);
    void ReleaseIfEveryStreamHasAPayload();

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const bool areSsrcsRemovable_;
    const std::vector<std::string> tags_;
    std::unordered_set<pipeline::PayloadIdentifier> ssrcs_;
    std::atomic<int64_t> holdDuration_{0};
    boost::optional<int64_t> lastSentTimeStamp_;
    boost::optional<int64_t> baseOffset_;
    PayloadMap payloadMap_;
};

}  // namespace media
}  // namespace tavrin
