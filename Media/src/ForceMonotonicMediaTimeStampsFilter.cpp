#include "ForceMonotonicMediaTimeStampsFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinDebugAssert.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <ostream>

namespace tavrin {
namespace media {

namespace {

constexpr std::chrono::seconds kLogInterval{2};

template <typename T>
struct OrNotAvailable {
    const boost::optional<T>& value;
    friend std::ostream& operator<<(std::ostream& stream, const OrNotAvailable& printable) {
        if (!printable.value) {
            return stream << "N/A";
        }
        return stream << *printable.value;
    }
};

template <typename T>
OrNotAvailable<T> Printable(const boost::optional<T>& value) {
    return OrNotAvailable<T>{value};
}

}  // namespace

ForceMonotonicMediaTimeStampsFilter::ForceMonotonicMediaTimeStampsFilter(
    uint64_t ssrc, const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory)
    : ssrc_(ssrc), logger_(logger), payloadFactory_(payloadFactory) {}

void ForceMonotonicMediaTimeStampsFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                      const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    const auto identifier = payload->GetPayloadIdentifier().GetValue();
    if (identifier != ssrc_) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
            << "SSRC [" << identifier << "] does not match the SSRC of this filter [" << *this << "], full payload: ["
            << *payload << "]";
        sink(payload);
        return;
    }
    const uint64_t sequenceNumber = payload->GetSequenceNumber();
    const uint64_t rtpTimestamp = payload->GetRtpTimeStamp();
    const int64_t mediaTimestamp = payload->GetTimeStamp().count();
    if (lastSequenceNumber_ && sequenceNumber < *lastSequenceNumber_) {
        TAVRIN_DEBUG_ASSERT(false, "[" << *this
                                       << "] expects payloads to be ordered by sequence number, but this sequence "
                                          "number ["
                                       << sequenceNumber << "] is less than last sequence number ["
                                       << Printable(lastSequenceNumber_) << "] for SSRC [" << identifier << "].");
    } else if (lastRtpTimestamp_ && rtpTimestamp < *lastRtpTimestamp_) {
        TAVRIN_DEBUG_ASSERT(false, "[" << *this << "] expects RTP timestamps to be increasing, but this RTP timestamp ["
                                       << rtpTimestamp << "] is less than the last RTP timestamp ["
                                       << Printable(lastRtpTimestamp_) << "] for SSRC [" << identifier << "].");
    } else if (lastMediaTimestamp_ && mediaTimestamp < *lastMediaTimestamp_) {
        TAVRIN_LOG_THROTTLED(logger_, Info, kLogInterval)
            << "[" << *this << "] detected decreasing media timestamps. Raising current media timestamp by ["
            << *lastMediaTimestamp_ - mediaTimestamp << "us] from [@" << mediaTimestamp << "us] to [@"
            << *lastMediaTimestamp_ << "us] for SSRC [" << identifier << "]";
        pipeline::PayloadBuilder builder(payload);
        PassOn(builder.WithTimeStamp(pipeline::Payload::TimeStamp(*lastMediaTimestamp_)).BuildPayload(), sink);
        return;
    }
    PassOn(payload, sink);
}

void ForceMonotonicMediaTimeStampsFilter::PassOn(const std::shared_ptr<pipeline::Payload>& payload,
                                                 const pipeline::SharedPayloadSinkHandler& sink) {
    lastMediaTimestamp_ = payload->GetTimeStamp().count();
    lastSequenceNumber_ = payload->GetSequenceNumber();
    lastRtpTimestamp_ = payload->GetRtpTimeStamp();
    sink(payload);
}

void ForceMonotonicMediaTimeStampsFilter::Print(std::ostream* stream) const {
    *stream << "ForceMonotonicMediaTimeStampsFilter[ssrc=" << ssrc_ << ", lastMediaTimestamp=";
    if (lastMediaTimestamp_) {
        *stream << "@" << *lastMediaTimestamp_ << "us";
    } else {
        *stream << "N/A";
    }
    *stream << ", lastRtpTimestamp=" << Printable(lastRtpTimestamp_)
            << ", lastSequenceNumber=" << Printable(lastSequenceNumber_) << "]";
}

}  // namespace media
}  // namespace tavrin
