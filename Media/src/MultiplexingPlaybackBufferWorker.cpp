#include "MultiplexingPlaybackBufferWorker.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/MediaSinkHandler2.h"

#include <iterator>
#include "Pipeline/Payload.h"

#include <ostream>
#include <utility>

namespace tavrin {
namespace media {

namespace {

constexpr std::chrono::seconds kLogInterval{2};

struct OptionalTimePoint {
    const boost::optional<int64_t>& value;
};
std::ostream& operator<<(std::ostream& stream, const OptionalTimePoint& text) {
    return text.value ? stream << "@" << *text.value << "us" : stream << "N/A";
}

}  // namespace

MultiplexingPlaybackBufferWorker::MultiplexingPlaybackBufferWorker(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger, bool areSsrcsRemovable, std::vector<std::string> tags,
    const std::unordered_set<pipeline::PayloadIdentifier>& ssrcs)
    : timeProvider_(timeProvider),
      logger_(logger),
      areSsrcsRemovable_(areSsrcsRemovable),
      tags_(std::move(tags)),
      ssrcs_(ssrcs) {}

void MultiplexingPlaybackBufferWorker::SendAndErasePayloadsUpTo(TimeIterator position) {
    auto& byTime = payloadMap_.get<ByTimeStamp>();
    if (!byTime.empty() && position != byTime.begin()) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
            << *this << " sending packets between timestamp [@" << byTime.begin()->timeStamp << "us] and timestamp [@"
            << std::prev(position)->timeStamp << "us]";
    }
    auto entry = byTime.begin();
    try {
        for (; entry != position; ++entry) {
            entry->sink(entry->payload);
            lastSentTimeStamp_ = entry->timeStamp;
        }
    } catch (...) {
        // What was handed on, the payload its sink threw on included, goes: it is never sent again.
        lastSentTimeStamp_ = entry->timeStamp;
        byTime.erase(byTime.begin(), std::next(entry));
        throw;
    }
    byTime.erase(byTime.begin(), position);
}

void MultiplexingPlaybackBufferWorker::ProcessIncomingPayload(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        const auto& info = payload->GetPayloadInfo();
        if (info.GetMediaType() == pipeline::MediaType::kControl &&
            info.GetControlInfo().GetControlPayloadType() == pipeline::control::ControlPayloadType::kFlushPackets) {
            TAVRIN_LOG(logger_, Info) << *this << " flushing all payloads because received control payload ["
                                      << *payload << "]";
            SendAndErasePayloadsUpTo(payloadMap_.get<ByTimeStamp>().end());
        }
        sink(payload);
        return;
    }
    const pipeline::PayloadIdentifier ssrc = payload->GetPayloadIdentifier();
    if (ssrcs_.insert(ssrc).second) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval) << *this << " inserting new SSRC [" << ssrc << "]";
    }
    const int64_t timeStamp = payload->GetTimeStamp().count();
    if (!baseOffset_) {
        baseOffset_ = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count() - timeStamp;
    }
    const pipeline::MediaType type = payload->GetMediaType();
    if (type == pipeline::MediaType::kVideo) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
            << *this << " received incoming video payload [" << *payload << "]";
    } else if (type == pipeline::MediaType::kAudio) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
            << *this << " received incoming audio payload [" << *payload << "]";
    } else {
        TAVRIN_DEBUG_ASSERT(false, "[" << logger_->GetName() << "] [" << *this << "] received unexpected media type ["
                                       << type << "] on payload [" << *payload << "]");
    }
    if (timeStamp < lastSentTimeStamp_.value_or(kInitialSentTime)) {
        const int64_t difference = (*lastSentTimeStamp_ - timeStamp) / 1000;
        if (type == pipeline::MediaType::kVideo) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
                << *this << " dropping payload [" << *payload << "] because timestamp is older than lastSentTimeStamp ["
                << OptionalTimePoint{lastSentTimeStamp_} << "] with a difference of [" << difference << "ms]";
        } else {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
                << *this << " dropping payload [" << *payload << "] because timestamp is older than lastSentTimeStamp ["
                << OptionalTimePoint{lastSentTimeStamp_} << "] with a difference of [" << difference << "ms]";
        }
    } else {
        payloadMap_.insert(PayloadMapEntry{ssrc, timeStamp, payload, sink});
    }
    ReleaseIfEveryStreamHasAPayload();
}

void MultiplexingPlaybackBufferWorker::ReleaseIfEveryStreamHasAPayload() {
    if (payloadMap_.empty()) {
        return;
    }
    const auto& bySsrc = payloadMap_.get<BySsrc>();
    int64_t smallest = std::numeric_limits<int64_t>::max();
    for (const pipeline::PayloadIdentifier& ssrc : ssrcs_) {
        const auto range = bySsrc.equal_range(ssrc);
        if (range.first == range.second) {
            return;  // that stream may still deliver an earlier payload
        }
        smallest = std::min(smallest, std::prev(range.second)->timeStamp);
    }
    auto& byTime = payloadMap_.get<ByTimeStamp>();
    // The first-inserted entry of that time: equal time stamps stay in insertion order.
    const auto first = byTime.lower_bound(smallest);
    TAVRIN_CHECK(first != byTime.end() && first->timeStamp == smallest,
                 "[" << logger_->GetName() << "] [" << *this << "] Argument must not be end()");
    SendAndErasePayloadsUpTo(std::next(first));
}

void MultiplexingPlaybackBufferWorker::SendOverduePayloads() {
    if (!baseOffset_) {
        return;
    }
    const int64_t holdDuration = holdDuration_.load();
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    const int64_t threshold = now - (holdDuration + *baseOffset_);
    auto& byTime = payloadMap_.get<ByTimeStamp>();
    const auto position = byTime.upper_bound(threshold);
    if (position == byTime.begin()) {
        return;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
        << *this << " sending overdue payloads up to timestamp [@" << threshold << "us]";
    const auto& bySsrc = payloadMap_.get<BySsrc>();
    for (auto ssrc = ssrcs_.begin(); ssrc != ssrcs_.end();) {
        if (bySsrc.count(*ssrc) != 0) {
            ++ssrc;
            continue;
        }
        if (areSsrcsRemovable_) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
                << *this << " removing inactive SSRC [" << *ssrc << "]";
            ssrc = ssrcs_.erase(ssrc);
        } else {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
                << *this << " contains inactive SSRC [" << *ssrc << "] but keeping it because SSRCs are not removable";
            ++ssrc;
        }
    }
    SendAndErasePayloadsUpTo(position);
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
        << *this << " done sending overdue payloads up to timestamp [@" << threshold << "us]";
}

boost::optional<std::chrono::microseconds> MultiplexingPlaybackBufferWorker::GetTimeUntilNextOverduePayload() const {
    const auto& byTime = payloadMap_.get<ByTimeStamp>();
    if (byTime.empty()) {
        return boost::none;
    }
    return std::chrono::microseconds(holdDuration_.load() + baseOffset_.value_or(0) + byTime.begin()->timeStamp -
                                     timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count());
}

void MultiplexingPlaybackBufferWorker::Print(std::ostream* stream) const {
    *stream << "MultiplexingPlaybackBufferWorker[tags=[";
    const char* separator = "";
    for (const auto& tag : tags_) {
        *stream << separator << tag;
        separator = ", ";
    }
    *stream << "], ssrcs=[";
    separator = "";
    for (const auto& ssrc : ssrcs_) {
        *stream << separator << ssrc;
        separator = ", ";
    }
    *stream << "], holdDuration=" << holdDuration_.load() << "us, baseOffset=";
    if (baseOffset_) {
        *stream << *baseOffset_ << "us";
    } else {
        *stream << "N/A";
    }
    *stream << ", lastSentTimeStamp=" << OptionalTimePoint{lastSentTimeStamp_}
            << ", payloadMap.size=" << payloadMap_.size() << ", areSsrcsRemovable=" << (areSsrcsRemovable_ ? 1 : 0)
            << "]";
}

}  // namespace media
}  // namespace tavrin
