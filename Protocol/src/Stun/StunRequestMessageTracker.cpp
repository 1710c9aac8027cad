#include "Protocol/Stun/StunRequestMessageTracker.h"

#include "Common/System/Checks.h"

#include <iterator>

namespace tavrin {
namespace protocol {
namespace stun {

StunRequestMessageTracker::StunRequestMessageTracker(
    const std::shared_ptr<math::IIntervalExponentialMovingAverage<unsigned long>>& roundTripTimeAverage,
    const std::shared_ptr<math::IIntervalExponentialMovingAverage<double>>& reliabilityAverage)
    : roundTripTimeAverage_(roundTripTimeAverage), reliabilityAverage_(reliabilityAverage) {}

void StunRequestMessageTracker::TrackRequestMessage(const StunMessageTime& now,
                                                    const std::shared_ptr<parsing::StunMessage>& request) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    ++stateVersion_;
    StunMessageInfo info;
    info.time = now;
    info.message = request;
    if (request->GetHeader() != nullptr) {
        info.transactionId = request->GetHeader()->transactionId;
    }
    auto& byId = requests_.get<ByTransactionId>();
    const auto existing = byId.find(info.transactionId);
    if (existing != byId.end()) {
        TAVRIN_DEBUG_ASSERT(false, "Stun message [" << *request
                                                    << "] with duplicate transaction ID is attempting to be tracked, "
                                                       "with original message ["
                                                    << *existing->message << "] ");
        byId.replace(existing, info);
    } else {
        byId.insert(info);
    }
    MarkLostPackets(now);
    RemoveOldRequests(now);
    if (!oldestUnmatchedPingSinceLastMatchedPing_) {
        oldestUnmatchedPingSinceLastMatchedPing_ = now;
    }
}

bool StunRequestMessageTracker::TryMatchResponseMessageToRequest(const StunMessageTime& now,
                                                                 const std::shared_ptr<parsing::StunMessage>& response,
                                                                 std::shared_ptr<TimeAndStunMessage>* request) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    ++stateVersion_;
    MarkLostPackets(now);
    bool matched = false;
    auto& byId = requests_.get<ByTransactionId>();
    const auto found = response->GetHeader() == nullptr ? byId.end() : byId.find(response->GetHeader()->transactionId);
    if (found != byId.end()) {
        const StunMessageInfo entry = *found;
        if (response->GetMessageClass() != parsing::StunMessageClass::kErrorResponse) {
            lastValidRequestResponse_ = std::make_pair(entry.message, response);
        }
        const int64_t roundTrip = (now - entry.time).count();
        roundTripTimeAverage_->Add(roundTrip < 0 ? 0UL : static_cast<unsigned long>(roundTrip), now);
        *request = std::make_shared<TimeAndStunMessage>(entry.time, entry.message);
        // The entry after it in send order becomes the oldest unanswered one.
        auto byTime = requests_.project<ByTime>(found);
        const auto next = std::next(byTime);
        boost::optional<StunMessageTime> nextTime;
        if (next != requests_.get<ByTime>().end()) {
            nextTime = next->time;
        }
        byId.erase(found);
        MarkLostPackets(now);
        if (!entry.lost) {
            reliabilityAverage_->Add(1.0, now);
        }
        oldestUnmatchedPingSinceLastMatchedPing_ = nextTime;
        matched = true;
    }
    RemoveOldRequests(now);
    return matched;
}

bool StunRequestMessageTracker::HasValidRequestResponse() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return lastValidRequestResponse_.has_value();
}

bool StunRequestMessageTracker::TryGetOldestUnmatchedPingSinceLastMatchedPing(StunMessageTime* time) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!oldestUnmatchedPingSinceLastMatchedPing_) {
        return false;
    }
    *time = *oldestUnmatchedPingSinceLastMatchedPing_;
    return true;
}

double StunRequestMessageTracker::GetReliability() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const auto average = reliabilityAverage_->GetAverage();
    return average ? *average : 1.0;
}

bool StunRequestMessageTracker::TryCalculateWeightedRtt(StunMessageDuration* rtt) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const auto mean = roundTripTimeAverage_->GetAverage();
    const auto deviation = roundTripTimeAverage_->GetStandardDeviation();
    if (!mean || !deviation) {
        return false;
    }
    // Saturating: both halves are at most 2^64 - 1 after conversion.
    const unsigned long spread = *deviation > (~0UL) / 3 ? ~0UL : *deviation * 3;
    const unsigned long sum = *mean > ~0UL - spread ? ~0UL : *mean + spread;
    constexpr unsigned long kLargest = static_cast<unsigned long>(INT64_MAX);
    *rtt = StunMessageDuration(static_cast<int64_t>(sum > kLargest ? kLargest : sum));
    return true;
}

StunMessageDuration StunRequestMessageTracker::CalculateOverdueStunPongDurationThreshold() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const auto mean = roundTripTimeAverage_->GetAverage();
    const auto deviation = roundTripTimeAverage_->GetStandardDeviation();
    const auto cap = static_cast<unsigned long>(kThresholdCap.count());
    if (mean && deviation && *mean < cap && *deviation < cap) {
        const unsigned long threshold = *mean + 3 * *deviation;
        if (threshold < cap) {
            return StunMessageDuration(static_cast<int64_t>(threshold));
        }
    }
    return kThresholdCap;
}

StunMessageDuration StunRequestMessageTracker::CalculateLostStunPongDurationThreshold() const {
    const auto mean = roundTripTimeAverage_->GetAverage();
    const auto deviation = roundTripTimeAverage_->GetStandardDeviation();
    const auto cap = static_cast<unsigned long>(kThresholdCap.count());
    if (mean && deviation && *mean < cap && *deviation < cap) {
        const unsigned long threshold = 3 * (*mean + 5 * *deviation);
        if (threshold < cap) {
            return StunMessageDuration(static_cast<int64_t>(threshold));
        }
    }
    return kThresholdCap;
}

// GCC 12 follows a node of the multi-index container past its erasure inside boost's own rebalancing (a known
// false positive of -Wuse-after-free in ord_index_node.hpp): nothing here touches an erased node.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
void StunRequestMessageTracker::MarkLostPackets(const StunMessageTime& now) {
    const StunMessageDuration lostThreshold = CalculateLostStunPongDurationThreshold();
    auto& byTime = requests_.get<ByTime>();
    const StunMessageTime limit = now - lostThreshold;
    for (auto entry = byTime.begin(); entry != byTime.end() && entry->time < limit; ++entry) {
        if (entry->lost) {
            continue;
        }
        const StunMessageTime lostTime = entry->time + lostThreshold;
        if (reliabilityAverage_->GetSampleCount() == 0 || reliabilityAverage_->GetPreviousTimeStamp() < lostTime) {
            reliabilityAverage_->Add(0.0, lostTime);
        }
        // The flag is not part of either key, so changing it in place keeps both orders.
        byTime.modify(entry, [](StunMessageInfo& info) { info.lost = true; });
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void StunRequestMessageTracker::RemoveOldRequests(const StunMessageTime& now) {
    auto& byTime = requests_.get<ByTime>();
    const StunMessageTime limit = now - kMaximumTrackedAge;
    byTime.erase(byTime.begin(), byTime.lower_bound(limit));
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
