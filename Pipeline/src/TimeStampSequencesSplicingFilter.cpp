/*
 * Joins runs of time stamps into one sequence by adding an offset to each payload's time stamp.
 * When the input steps back, or a start was forced, the offset is adjusted so that the output goes
 * on one step after the previous payload. A kTimeStampSequenceStart control packet goes to the
 * sink ahead of the first payload of each run. Control payloads, and those with another identifier
 * or an unexpected sequence number, pass unchanged and leave the splicing state alone.
 * ForceTimeStampSequenceStartOnNextPayload merely sets a flag that ApplyFilter later consumes.
 */
#include "Pipeline/TimeStampSequencesSplicingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/Math/SaturatingArithmetic.h"
#include "Common/System/Checks.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/PayloadBuilder.h"

#include <limits>

namespace tavrin {
namespace pipeline {

TimeStampSequencesSplicingFilter::TimeStampSequencesSplicingFilter(
    std::shared_ptr<const PayloadFactory> payloadFactory,
    std::shared_ptr<const ControlPacketFactory> controlPacketFactory, std::shared_ptr<logging::Logger> logger,
    const PayloadIdentifier& expectedIdentifier, bool enableThreadAsserter)
    : payloadFactory_(std::move(payloadFactory)),
      controlPacketFactory_(std::move(controlPacketFactory)),
      logger_(std::move(logger)),
      expectedIdentifier_(expectedIdentifier),
      enableThreadAsserter_(enableThreadAsserter) {}

void TimeStampSequencesSplicingFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) {
    if (enableThreadAsserter_) {
        TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    }
    if (payload->GetMediaType() == MediaType::kControl) {
        sink(payload);
        return;
    }
    if (payload->GetPayloadIdentifier() != expectedIdentifier_) {
        TAVRIN_DEBUG_ASSERT(false, "[" << *this << "]: Expected payload SSRC [" << expectedIdentifier_ << "], got ["
                                       << payload->GetPayloadIdentifier() << "]. Ignoring payload. Full payload: ["
                                       << logging::LoggingVerbosityHelper::Verbose << *payload << "]");
        sink(payload);
        return;
    }
    const uint64_t sequenceNumber = payload->GetSequenceNumber();
    // The first payload may have any number. After 7 only 8 is spliced: a 9 or a second 7 passes
    // with its own time stamp, and 8 remains the expected number.
    if (lastSequenceNumber_ && sequenceNumber != *lastSequenceNumber_ + 1) {
        TAVRIN_DEBUG_ASSERT(false, "[" << *this << "]: Expected strictly ordered payload with sequence number ["
                                       << *lastSequenceNumber_ + 1 << "], got [" << sequenceNumber
                                       << "]. Ignoring payload. Full payload: ["
                                       << logging::LoggingVerbosityHelper::Verbose << *payload << "]");
        sink(payload);
        return;
    }
    lastSequenceNumber_ = sequenceNumber;
    // Reading and clearing in one step uses each request once. It comes after the early returns,
    // so a payload that is merely passed on doesn't use up the request.
    const bool forced = forceStart_.exchange(false);

    const int64_t ts = payload->GetTimeStamp().count();
    const std::optional<int64_t> lastMediaTimestamp = LoadLastMediaTimestamp();
    // Without an earlier time stamp the step becomes 0, so an unforced first payload takes the
    // branch for rising time stamps.
    const int64_t previous = lastMediaTimestamp.value_or(ts);
    // The difference of two 64-bit values may not fit in 64 bits, so it is taken in 128 bits and
    // then clamped.
    const int64_t step = math::SaturateToInt64(static_cast<__int128>(ts) - previous);
    bool startsRun = false;
    if (!forced && step >= 0) {
        // Equal time stamps are no break, but they must not replace the last real step, which is
        // needed to space the next run.
        if (step > 0) {
            lastTimeStampPositiveDelta_ = step;
        }
        startsRun = !lastMediaTimestamp;
        StoreLastMediaTimestamp(ts);
    } else {
        // With a last step of 20, a previous time stamp of 1000 and a new one of 300, the
        // adjustment is 20 + 1000 - 300 = 720. From an offset of 0 the payload leaves with 1020,
        // and a following 320 leaves with 1040. A forced start at 5000 would give -3980 and also
        // leave with 1020.
        const int64_t adjustment =
            math::SaturateToInt64(static_cast<__int128>(lastTimeStampPositiveDelta_.load()) + previous - ts);
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
            << "[" << *this << "]: Detected break in monotonicity or was forced [" << std::boolalpha << forced
            << "]. Last timestamp value: ["
            << (lastMediaTimestamp ? "@" + std::to_string(*lastMediaTimestamp) + "us" : std::string("N/A"))
            << "], current timestamp value: [@" << ts << "us]. Adjusting time stamp offset by [" << adjustment
            << "us]. Full payload: [" << logging::LoggingVerbosityHelper::Verbose << *payload << "]";
        // The adjustment is added to the old offset, not put in its place, because the previous
        // time stamp is an input value and was itself sent out with that offset.
        timeStampOffset_ = math::SaturateToInt64(static_cast<__int128>(timeStampOffset_.load()) + adjustment);
        startsRun = true;
    }
    if (startsRun) {
        sink(controlPacketFactory_->CreatePacket(
            control::ControlPayloadInfo(control::ControlPayloadType::kTimeStampSequenceStart),
            payload->GetPayloadIdentifier()));
        // The break branch hasn't stored the time stamp yet; without this the next payload would
        // be compared with the run that has ended.
        StoreLastMediaTimestamp(ts);
    }
    PayloadBuilder builder(payload);
    sink(builder
             .WithTimeStamp(
                 std::chrono::microseconds(math::SaturateToInt64(static_cast<__int128>(ts) + timeStampOffset_.load())))
             .BuildPayloadWithMoving());
}

std::optional<int64_t> TimeStampSequencesSplicingFilter::LoadLastMediaTimestamp() const {
    if (!hasLastMediaTimestamp_.load()) {
        return std::nullopt;
    }
    return lastMediaTimestamp_.load();
}

void TimeStampSequencesSplicingFilter::StoreLastMediaTimestamp(int64_t value) {
    // The value is stored before the flag, and read after it, so a reader that sees the flag set
    // finds a stored value.
    lastMediaTimestamp_.store(value);
    hasLastMediaTimestamp_.store(true);
}

// Several calls before the next spliced payload result in a single forced start.
void TimeStampSequencesSplicingFilter::ForceTimeStampSequenceStartOnNextPayload() {
    TAVRIN_LOG(logger_, Info) << "[" << *this << "]: Forcing a timestamp sequence start on next payload";
    forceStart_.store(true);
}

void TimeStampSequencesSplicingFilter::Print(std::ostream* stream) const {
    *stream << "TimeStampSequencesSplicingFilter[lastTimeStampPositiveDelta=" << lastTimeStampPositiveDelta_.load()
            << "us, timeStampOffset=" << timeStampOffset_.load() << "us, lastMediaTimestamp=";
    if (const auto lastMediaTimestamp = LoadLastMediaTimestamp()) {
        *stream << "@" << *lastMediaTimestamp << "us";
    } else {
        *stream << "N/A";
    }
    *stream << ", enableThreadAsserter=" << enableThreadAsserter_ << "]";
}

}  // namespace pipeline
}  // namespace tavrin
