/*
 * Turns each reported bit rate and source into a limitation report, compares it with the stored
 * one, and stores and publishes it when the two differ. The reason depends partly on the stored
 * report, so the same input can give a different result after a different history. Reporting and
 * querying both assert that they run on one thread.
 */
#include "Rtcp/BitRateLimitationMonitor.h"

#include "Common/Logging/LogStatement.h"

#include <chrono>
#include <sstream>
#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using Reason = parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason;
using bitrate::BitRateSource;

constexpr std::chrono::seconds kBitRateLimitationMonitorLineInterval(1);

}  // namespace

BitRateLimitationMonitor::BitRateLimitationMonitor(
    const rtp::parsing::RtpSsrc& ssrc, const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : ssrc_(ssrc),
      logger_(logger->Clone()),
      limitationChanged_(eventHandlerFactory->CreateEventHandler<ChangedEvent>()) {}

void BitRateLimitationMonitor::Print(std::ostream* stream) const {
    *stream << "BitRateLimitationMonitor[This=" << static_cast<const void*>(this) << ", BitRateLimitationReport=";
    if (current_) {
        *stream << *current_;
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

// Reads current_ as the state before this report, so it must be called before current_ is
// replaced.
Reason BitRateLimitationMonitor::ReasonOf(BitRateSource source, uint64_t bitRate) const {
    switch (source) {
        case BitRateSource::Tmmbr:
            return Reason::DownloadLimited;
        case BitRateSource::AvailableBandwidth:
        case BitRateSource::ExcessiveRoundTripTime:
        case BitRateSource::AboveAverageRoundTripTime:
        case BitRateSource::HighRoundTripTime:
        case BitRateSource::ElevatedRoundTripTime:
        case BitRateSource::BitRateRealTimeCapacity:
        case BitRateSource::BitRateThresholdSwitching:
            // A rise from an unlimited state stays unlimited.
            if (current_ && current_->reason == Reason::None && current_->bitRate < bitRate) {
                return Reason::None;
            }
            // Reached when nothing is stored yet, when the stored reason is not None, or when the
            // rate does not rise. After None at 500000, a report of 500000 or 300000 ends here,
            // while 800000 stays None. Once limited, a higher rate from these sources does not
            // lift the limitation.
            return Reason::PublisherLimited;
        case BitRateSource::BitRateIncreaseLimit:
            // This source does not change the reason: it carries the stored one along with the new
            // rate.
            return current_ ? current_->reason : Reason::None;
        default:
            return Reason::None;
    }
}

void BitRateLimitationMonitor::ReportBitRateLimitationStatus(const BitRateSource& source, uint64_t bitRate) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "BitRateLimitationMonitor::ReportBitRateLimitationStatus");
    BitRateLimitationReport report;
    report.bitRate = bitRate;
    report.reason = ReasonOf(source, bitRate);
    report.source = source;
    if (current_ && *current_ == report) {
        TAVRIN_LOG_THROTTLED(logger_, Debug, kBitRateLimitationMonitorLineInterval)
            << "Bit Rate Limitation status [" << report << "] for ssrc [" << ssrc_.GetValue() << "]";
        return;
    }
    // Built before current_ is overwritten, because the text quotes the old report as well as the
    // new one.
    std::ostringstream message;
    message << "Bit Rate Limitation changed to [" << report << "]  for ssrc [" << ssrc_.GetValue()
            << "] due to source [" << source << "]. Originally [";
    if (current_) {
        message << *current_;
    } else {
        message << "N/A";
    }
    message << "].";
    // Stored before the event fires, so an observer that calls TryGetBitRateLimitation from its
    // callback gets the new report, not the old one.
    current_ = report;
    limitationChanged_->Trigger(report);
    TAVRIN_LOG_THROTTLED(logger_, Debug, kBitRateLimitationMonitorLineInterval) << message.str();
}

// Returns false and leaves *report untouched until the first status has been reported.
bool BitRateLimitationMonitor::TryGetBitRateLimitation(BitRateLimitationReport* report) const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "BitRateLimitationMonitor::TryGetBitRateLimitation");
    if (!current_) {
        return false;
    }
    *report = *current_;
    return true;
}

std::unique_ptr<disposable::IDisposable> BitRateLimitationMonitor::RegisterBitRateLimitationChangedObserver(
    const ChangedEvent::InternalDelegateType& observer) {
    return limitationChanged_->AddListener(observer, "");
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
