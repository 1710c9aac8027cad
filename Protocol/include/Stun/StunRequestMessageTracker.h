#pragma once

#include "Common/Math/IIntervalExponentialMovingAverage.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/StunMessageInfo.h"
#include "Protocol/Stun/StunMessageTime.h"
#include "Protocol/Stun/TimeAndStunMessage.h"

#include <cstdint>
#include <memory>
#include <utility>

#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace stun {

// The requests one endpoint sent in the last 10 s, matched to their responses by transaction id, and
// the statistics drawn from them: round-trip time (mean and deviation) and reliability (answered vs
// lost), with the thresholds after which an unanswered request is overdue or lost. Never reads a
// clock: callers pass "now". Confined to the endpoint's thread (checked).
class StunRequestMessageTracker {
public:
    static constexpr StunMessageDuration kMaximumTrackedAge{10000000};
    static constexpr StunMessageDuration kThresholdCap{10000000};

    StunRequestMessageTracker(
        const std::shared_ptr<math::IIntervalExponentialMovingAverage<unsigned long>>& roundTripTimeAverage,
        const std::shared_ptr<math::IIntervalExponentialMovingAverage<double>>& reliabilityAverage);

    void TrackRequestMessage(const StunMessageTime& now, const std::shared_ptr<parsing::StunMessage>& request);
    // True with *request set when the response's transaction id is tracked; *request untouched otherwise.
    bool TryMatchResponseMessageToRequest(const StunMessageTime& now,
                                          const std::shared_ptr<parsing::StunMessage>& response,
                                          std::shared_ptr<TimeAndStunMessage>* request);
    // A non-error response was matched at least once.
    bool HasValidRequestResponse() const;
    bool TryGetOldestUnmatchedPingSinceLastMatchedPing(StunMessageTime* time) const;
    // 1.0 before any sample.
    double GetReliability() const;
    // mean + 3 deviations, uncapped.
    bool TryCalculateWeightedRtt(StunMessageDuration* rtt) const;
    // mean + 3 deviations, at most 10 s.
    StunMessageDuration CalculateOverdueStunPongDurationThreshold() const;

    size_t GetTrackedRequestCount() const { return requests_.size(); }
    // Bumped by every call that may change the statistics or the oldest unanswered request.
    uint64_t GetStateVersion() const { return stateVersion_; }

private:
    struct ByTransactionId {};
    struct ByTime {};
    using Requests = boost::multi_index_container<
        StunMessageInfo,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByTransactionId>,
                                               boost::multi_index::member<StunMessageInfo, parsing::StunTransactionId,
                                                                          &StunMessageInfo::transactionId>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<ByTime>,
                boost::multi_index::const_mem_fun<StunMessageInfo, StunMessageTime, &StunMessageInfo::GetTime>>>>;

    void MarkLostPackets(const StunMessageTime& now);
    StunMessageDuration CalculateLostStunPongDurationThreshold() const;
    void RemoveOldRequests(const StunMessageTime& now);

    std::shared_ptr<math::IIntervalExponentialMovingAverage<unsigned long>> roundTripTimeAverage_;
    std::shared_ptr<math::IIntervalExponentialMovingAverage<double>> reliabilityAverage_;
    tavrin::threading::ThreadAsserter threadAsserter_;
    Requests requests_;
    boost::optional<std::pair<std::shared_ptr<parsing::StunMessage>, std::shared_ptr<parsing::StunMessage>>>
        lastValidRequestResponse_;
    boost::optional<StunMessageTime> oldestUnmatchedPingSinceLastMatchedPing_;
    uint64_t stateVersion_ = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
