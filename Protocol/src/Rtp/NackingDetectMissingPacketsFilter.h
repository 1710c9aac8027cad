#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Sdp/Interval.h"
#include "Rtp/IMissingPacketHandler.h"

#include <boost/container/devector.hpp>
#include <boost/container/flat_map.hpp>
#include <boost/container/flat_set.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/optional.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// Finds the gaps among the sequence numbers of a received video stream and asks for them again
// (NACK): a gap is requested once the packet after it is older than the initial timeout (adapted to
// the measured jitter), then again after 1, 2, ... retry units, up to a number of requests per packet,
// with a bound on the outstanding requests. Duplicates within the window are dropped. Requests are
// made or repeated when a later packet arrives and, given a timer factory, also when they fall due
// while no packet arrives: the packets after a loss are often the last of their frame, and without the
// timer the request would wait for the next frame (longer still when the sender's frame rate drops,
// and for ever when the stream pauses), past the time the receiver holds packets for reordering.
//
// The window keeps the packets of the last 128 sequence numbers and of the last payload age of media
// time. A packet further behind the newest than the window starts the state afresh: a stream whose
// numbering jumped back would otherwise never be checked again. In steady state a packet costs no
// allocation (the window's containers keep their room); requests allocate.
//
// Packets come on the receive pipeline's thread; the timer runs on the factory's thread, and a lock
// keeps the two apart (taken once per packet, never held while requests are published).
class NackingDetectMissingPacketsFilter final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    static constexpr uint64_t kSequenceNumberWindow = 128;

    // The retransmission parameters of a receive pipeline.
    struct Parameters {
        sdp::Interval maxRetransmitPayloadAge;
        sdp::Interval initialRetransmitTimeout;
        sdp::Interval retryRetransmitTimeout;
        size_t maxRetransmitRequestsPerPacket = 0;
        size_t maxPendingRetransmitRequests = 0;
    };

    struct PendingEntry {
        uint64_t sequenceNumber;
        size_t requestCount;
        environment::ITimeProvider::SteadyClockTimePoint timeout;
    };

    // Without a timer factory, requests are made on arrivals only.
    NackingDetectMissingPacketsFilter(const Parameters& parameters,
                                      std::shared_ptr<const environment::ITimeProvider> timeProvider,
                                      std::shared_ptr<const IMissingPacketHandler> missingPacketHandler,
                                      std::shared_ptr<logging::Logger> logger,
                                      std::shared_ptr<network::ITimerFactory> timerFactory = nullptr);
    ~NackingDetectMissingPacketsFilter() override;

    void Print(std::ostream* stream) const override;
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;

    // Adds the entry due after requestCount retry units.
    void UpdatePendingCollection(uint64_t sequenceNumber, size_t requestCount);

    // The initial timeout in force.
    std::chrono::milliseconds GetCurrentInitialRetransmitTimeout() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::chrono::milliseconds(currentInitialRetransmitTimeout_);
    }

private:
    struct BySequenceNumber {};
    struct ByTimeout {};
    using PendingEntries = boost::multi_index_container<
        PendingEntry, boost::multi_index::indexed_by<
                          boost::multi_index::ordered_unique<
                              boost::multi_index::tag<BySequenceNumber>,
                              boost::multi_index::member<PendingEntry, uint64_t, &PendingEntry::sequenceNumber>>,
                          boost::multi_index::ordered_non_unique<
                              boost::multi_index::tag<ByTimeout>,
                              boost::multi_index::member<PendingEntry, environment::ITimeProvider::SteadyClockTimePoint,
                                                         &PendingEntry::timeout>>>>;
    // Media time and arrival time of a received packet, microseconds.
    struct Received {
        int64_t timeStamp;
        int64_t localTimeStamp;
    };

    using Requests = std::map<uint64_t, IMissingPacketHandler::MissingPacketType>;
    // Sorted over double-ended storage: the window slides by dropping its oldest entries, which takes
    // no move of the others.
    using ReceivedPackets = boost::container::flat_map<uint64_t, Received, std::less<uint64_t>,
                                                       boost::container::devector<std::pair<uint64_t, Received>>>;
    using MarkerSequenceNumbers =
        boost::container::flat_set<uint64_t, std::less<uint64_t>, boost::container::devector<uint64_t>>;

    // Under the lock: records the packet and collects what is to be requested now; `newest` when it is
    // above every packet received.
    void HandleRtp(const std::shared_ptr<pipeline::Payload>& payload, bool newest, Requests* requests);
    // Under the lock: the new gaps and the repeated requests that are due at `now`, with their markers.
    void CollectRequests(environment::ITimeProvider::SteadyClockTimePoint now, Requests* requests);
    // Under the lock: arms the timer for the earliest request not yet due, unless one is armed for it
    // already; the timer replaced is handed out, to be released outside the lock.
    std::shared_ptr<environment::ITimer> ArmTimer(environment::ITimeProvider::SteadyClockTimePoint now);
    void OnTimer(environment::ITimeProvider::SteadyClockTimePoint due);
    void HandleJitterUpdate(const pipeline::Payload& payload);
    void Reset();
    void SlideWindow();
    void AdvanceHead();

    // Passed in.
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const IMissingPacketHandler> missingPacketHandler_;
    const std::shared_ptr<logging::Logger> logger_;
    const sdp::Interval maxRetransmitPayloadAge_;
    const sdp::Interval initialRetransmitTimeout_;
    const sdp::Interval retryRetransmitTimeout_;
    const size_t maxRetransmitRequestsPerPacket_;
    const size_t maxPendingRetransmitRequests_;
    const int64_t maxPayloadAgeMilliseconds_;
    const int64_t retryUnitMilliseconds_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;

    // State, under the lock.
    mutable std::mutex mutex_;
    ReceivedPackets receivedPackets_;
    // The end of the run of consecutive sequence numbers received; none while nothing is received.
    boost::optional<uint64_t> headOfContinuousStream_;
    PendingEntries pendingEntries_;
    MarkerSequenceNumbers markerSequenceNumbers_;
    int64_t currentInitialRetransmitTimeout_;
    // Reused for the due entries of one arrival.
    std::vector<PendingEntry> due_;
    // The latest RTP packet: the requests the timer makes are published with it.
    std::shared_ptr<pipeline::Payload> latest_;
    // The armed timer and when it falls due.
    std::shared_ptr<environment::ITimer> timer_;
    boost::optional<environment::ITimeProvider::SteadyClockTimePoint> timerDue_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
