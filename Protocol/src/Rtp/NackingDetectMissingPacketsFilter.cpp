#include "Rtp/NackingDetectMissingPacketsFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/PayloadInfo.h"

#include <cmath>
#include <limits>
#include <map>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

constexpr int64_t kMicrosecondsPerMillisecond = 1000;

// a - b, held at the ends of the signed range instead of wrapping.
int64_t SaturatingSubtract(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        return b > 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return result;
}

int64_t SaturatingMultiply(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) {
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return result;
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return result;
}

// Rounded half away from zero and held within the signed 64-bit range.
int64_t RoundSaturated(double value) {
    const double rounded = std::round(value);
    if (!(rounded < 9223372036854775807.0)) {
        return std::isnan(rounded) ? 0 : std::numeric_limits<int64_t>::max();
    }
    if (rounded <= -9223372036854775808.0) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(rounded);
}

}  // namespace

NackingDetectMissingPacketsFilter::NackingDetectMissingPacketsFilter(
    const Parameters& parameters, std::shared_ptr<const environment::ITimeProvider> timeProvider,
    std::shared_ptr<const IMissingPacketHandler> missingPacketHandler, std::shared_ptr<logging::Logger> logger)
    : timeProvider_(std::move(timeProvider)),
      missingPacketHandler_(std::move(missingPacketHandler)),
      logger_(std::move(logger)),
      maxRetransmitPayloadAge_(parameters.maxRetransmitPayloadAge),
      initialRetransmitTimeout_(parameters.initialRetransmitTimeout),
      retryRetransmitTimeout_(parameters.retryRetransmitTimeout),
      maxRetransmitRequestsPerPacket_(parameters.maxRetransmitRequestsPerPacket),
      maxPendingRetransmitRequests_(parameters.maxPendingRetransmitRequests),
      maxPayloadAgeMilliseconds_(maxRetransmitPayloadAge_.interval.count()),
      retryUnitMilliseconds_(retryRetransmitTimeout_.interval.count()),
      currentInitialRetransmitTimeout_(initialRetransmitTimeout_.interval.count()) {
    receivedPackets_.reserve(kSequenceNumberWindow + 2);
    markerSequenceNumbers_.reserve(2 * kSequenceNumberWindow + 2);
    due_.reserve(maxPendingRetransmitRequests_ + 2);
}

void NackingDetectMissingPacketsFilter::Print(std::ostream* stream) const {
    *stream << "NackingDetectMissingPacketsFilter[]";
}

void NackingDetectMissingPacketsFilter::ApplyFilter(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    const pipeline::MediaType type = payload->GetMediaType();
    if (type == pipeline::MediaType::kRtp) {
        if (receivedPackets_.count(payload->GetSequenceNumber()) != 0) {
            return;  // a duplicate within the window
        }
        HandleRtp(payload);
    } else if (type == pipeline::MediaType::kControl &&
               payload->GetPayloadInfo().GetMediaType() == pipeline::MediaType::kControl &&
               payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                   pipeline::control::ControlPayloadType::kJitterUpdate &&
               initialRetransmitTimeout_.stdDevMultiple) {
        HandleJitterUpdate(*payload);
    }
    sink(payload);
}

void NackingDetectMissingPacketsFilter::Reset() {
    receivedPackets_.clear();
    headOfContinuousStream_ = boost::none;
    pendingEntries_.clear();
    markerSequenceNumbers_.clear();
}

void NackingDetectMissingPacketsFilter::HandleRtp(const std::shared_ptr<pipeline::Payload>& payload) {
    const uint64_t sequenceNumber = payload->GetSequenceNumber();
    if (!receivedPackets_.empty() && sequenceNumber + kSequenceNumberWindow < receivedPackets_.rbegin()->first) {
        Reset();
    }
    receivedPackets_.emplace(sequenceNumber,
                             Received{payload->GetTimeStamp().count(), payload->GetLocalTimeStamp().count()});
    if (payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame) {
        markerSequenceNumbers_.insert(sequenceNumber);
    }
    if (!headOfContinuousStream_) {
        headOfContinuousStream_ = sequenceNumber;
    }
    pendingEntries_.get<BySequenceNumber>().erase(sequenceNumber);
    const auto now = timeProvider_->GetSteadyClockTimePoint();
    const int64_t nowMicroseconds = now.time_since_epoch().count();

    SlideWindow();
    AdvanceHead();

    // New gaps after the head, each once the packet after it is older than the initial timeout.
    std::map<uint64_t, IMissingPacketHandler::MissingPacketType> requests;
    const int64_t arrivedBefore = SaturatingSubtract(
        nowMicroseconds, SaturatingMultiply(currentInitialRetransmitTimeout_, kMicrosecondsPerMillisecond));
    auto entry = receivedPackets_.find(*headOfContinuousStream_);
    uint64_t previous = *headOfContinuousStream_;
    for (++entry; entry != receivedPackets_.end() && pendingEntries_.size() <= maxPendingRetransmitRequests_; ++entry) {
        const uint64_t key = entry->first;
        if (entry->second.localTimeStamp < arrivedBefore && previous + 1 < key) {
            for (uint64_t missing = previous + 1;
                 missing < key && pendingEntries_.size() <= maxPendingRetransmitRequests_; ++missing) {
                if (pendingEntries_.get<BySequenceNumber>().count(missing) == 0) {
                    UpdatePendingCollection(missing, 1);
                    requests[missing].sequenceNumber = missing;
                }
            }
        }
        previous = key;
    }

    // Repeated requests of the entries that are due.
    auto& byTimeout = pendingEntries_.get<ByTimeout>();
    due_.clear();
    for (auto pending = byTimeout.begin(); pending != byTimeout.end() && pending->timeout < now; ++pending) {
        if (pending->requestCount < maxRetransmitRequestsPerPacket_) {
            due_.push_back(*pending);
        }
    }
    for (const PendingEntry& pending : due_) {
        pendingEntries_.get<BySequenceNumber>().erase(pending.sequenceNumber);
        UpdatePendingCollection(pending.sequenceNumber, pending.requestCount + 1);
        requests[pending.sequenceNumber].sequenceNumber = pending.sequenceNumber;
    }

    if (requests.empty()) {
        return;
    }
    for (auto& [missing, request] : requests) {
        const auto next = markerSequenceNumbers_.upper_bound(missing);
        if (next != markerSequenceNumbers_.end()) {
            request.nextMarker = *next;
        }
        const auto notBelow = markerSequenceNumbers_.lower_bound(missing);
        if (notBelow != markerSequenceNumbers_.begin()) {
            request.previousMarker = *std::prev(notBelow);
        }
    }
    missingPacketHandler_->HandleMissingPackets(payload, std::move(requests));
}

void NackingDetectMissingPacketsFilter::SlideWindow() {
    const uint64_t highest = receivedPackets_.rbegin()->first;
    const int64_t newestTimeStamp = receivedPackets_.rbegin()->second.timeStamp;
    const uint64_t head = *headOfContinuousStream_;

    // Older in media time than the payload age (the newest itself always stays).
    const int64_t oldestKept = SaturatingSubtract(
        newestTimeStamp, SaturatingMultiply(maxPayloadAgeMilliseconds_, kMicrosecondsPerMillisecond));
    auto keep = receivedPackets_.begin();
    while (keep->first != highest && keep->second.timeStamp < oldestKept) {
        ++keep;
    }
    receivedPackets_.erase(receivedPackets_.begin(), keep);

    if (highest > kSequenceNumberWindow) {
        const uint64_t lowest = highest - kSequenceNumberWindow;
        receivedPackets_.erase(receivedPackets_.begin(), receivedPackets_.lower_bound(lowest));
        auto& bySequenceNumber = pendingEntries_.get<BySequenceNumber>();
        bySequenceNumber.erase(bySequenceNumber.begin(), bySequenceNumber.lower_bound(lowest));
        if (highest > 2 * kSequenceNumberWindow) {
            markerSequenceNumbers_.erase(markerSequenceNumbers_.begin(),
                                         markerSequenceNumbers_.upper_bound(highest - 2 * kSequenceNumberWindow));
        }
    }
    if (head < receivedPackets_.begin()->first) {
        headOfContinuousStream_ = receivedPackets_.begin()->first;
    }
}

void NackingDetectMissingPacketsFilter::AdvanceHead() {
    auto head = receivedPackets_.find(*headOfContinuousStream_);
    for (auto next = std::next(head); next != receivedPackets_.end() && next->first == head->first + 1; ++next) {
        head = next;
    }
    headOfContinuousStream_ = head->first;
}

void NackingDetectMissingPacketsFilter::HandleJitterUpdate(const pipeline::Payload& payload) {
    const int64_t jitter =
        payload.GetPayloadInfo().GetControlInfo().GetDurationValue().count() / kMicrosecondsPerMillisecond;
    int64_t candidate =
        SaturatingAdd(initialRetransmitTimeout_.interval.count(),
                      RoundSaturated(*initialRetransmitTimeout_.stdDevMultiple * static_cast<double>(jitter)));
    if (initialRetransmitTimeout_.maxInterval) {
        candidate = std::min<int64_t>(initialRetransmitTimeout_.maxInterval->count(), candidate);
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
        << "Adjusting initial RTX timeout from [" << currentInitialRetransmitTimeout_ << "ms] to [" << candidate
        << "ms] because jitter has changed to [" << jitter << "ms]";
    currentInitialRetransmitTimeout_ = candidate;
}

void NackingDetectMissingPacketsFilter::UpdatePendingCollection(uint64_t sequenceNumber, size_t requestCount) {
    TAVRIN_DEBUG_ASSERT(requestCount != 0, "Request count must be larger than zero");
    const int64_t wait = SaturatingMultiply(
        SaturatingMultiply(static_cast<int64_t>(requestCount), retryUnitMilliseconds_), kMicrosecondsPerMillisecond);
    const environment::ITimeProvider::SteadyClockTimePoint timeout(std::chrono::microseconds(
        SaturatingAdd(timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count(), wait)));
    const bool inserted = pendingEntries_.insert(PendingEntry{sequenceNumber, requestCount, timeout}).second;
    TAVRIN_DEBUG_ASSERT(inserted, "Failed to insert record into pending queue");
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
