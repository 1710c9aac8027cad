/*
 * Keeps, for one sent stream, the latest receiver report and the latest TMMBR of each receiver,
 * joined in one record per subscription stream and sender SSRC. Adding either half looks up the
 * record, carries the other half over and replaces the whole record. Each half has its own arrival
 * time, which Expire later compares with a threshold.
 */
#include "Rtcp/RtcpReceiverReportAndTmmbrManager.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <boost/tuple/tuple.hpp>

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

RtcpReceiverReportAndTmmbrManager::RtcpReceiverReportAndTmmbrManager(
    const boost::optional<rtp::parsing::RtpSsrc>& ssrc,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger)
    : ssrc_(ssrc), timeProvider_(timeProvider), logger_(logger) {}

void RtcpReceiverReportAndTmmbrManager::AddReceiverReport(const ReceiverReport& report) {
    if (ssrc_ && *ssrc_ != report.mediaSsrc) {
        TAVRIN_DEBUG_ASSERT(false, "The ssrc of the incoming receiver report ["
                                       << report.mediaSsrc << "] should match the ssrc of this class ["
                                       << ssrc_->GetValue() << "].");
        return;
    }
    // Adopted before the round-trip check below, so even a first report that is then skipped fixes
    // the SSRC for later ones.
    if (!ssrc_) {
        ssrc_ = rtp::parsing::RtpSsrc(report.mediaSsrc);
    }
    if (!report.roundTripTimeStatistics) {
        TAVRIN_LOG(logger_, Debug) << "Skip RR due to missing RTT statistics";
        return;
    }
    const auto now = timeProvider_->GetSteadyClockTimePoint();
    auto& byKey = reports_.get<BySubscriptionStreamIdAndSsrc>();
    ReceiverReportsRecord record;
    record.subscriptionStreamId = report.subscriptionStreamId;
    record.senderSsrc = report.senderSsrc;
    const auto found = byKey.find(boost::make_tuple(report.subscriptionStreamId, report.senderSsrc));
    if (found != byKey.end()) {
        // The TMMBR must be copied before the erase, which invalidates found. Erasing and
        // reinserting also gives the record its new place in the last-update index.
        record.tmmbr = found->tmmbr;
        byKey.erase(found);
    }
    record.receiverReport = ReceiverReportsRecord::TimedReceiverReport{report, now};
    reports_.insert(std::move(record));
}

// Needs no earlier report: a request from an unknown receiver creates a record with an empty
// report half.
void RtcpReceiverReportAndTmmbrManager::AddTmmbr(const TemporaryMaximumMediaStreamBitRateRequest& request) {
    auto& byKey = reports_.get<BySubscriptionStreamIdAndSsrc>();
    ReceiverReportsRecord record;
    record.subscriptionStreamId = request.SubscriptionStreamId;
    record.senderSsrc = request.SenderSsrc;
    const auto found = byKey.find(boost::make_tuple(request.SubscriptionStreamId, request.SenderSsrc));
    if (found != byKey.end()) {
        record.receiverReport = found->receiverReport;
        byKey.erase(found);
    }
    record.tmmbr = ReceiverReportsRecord::TimedTmmbr{request, timeProvider_->GetSteadyClockTimePoint()};
    reports_.insert(std::move(record));
    TAVRIN_LOG(logger_, Debug) << "< TMMBR SenderSSRC[" << request.SenderSsrc << "] "
                               << "BitRate[" << request.BitRateBitsPerSecond / 1000 << "kbps]";
}

// Works from the oldest record and stops at the first one updated at or after the threshold. The
// result counts the records taken out, including any put back with one half left.
size_t RtcpReceiverReportAndTmmbrManager::Expire(const ReceiverReportsRecord::TimePoint& threshold) {
    size_t count = 0;
    auto& byLastUpdate = reports_.get<ByLastUpdate>();
    while (!byLastUpdate.empty()) {
        // Fetched afresh on each pass, because the erase below invalidates the iterator.
        const auto oldest = byLastUpdate.begin();
        if (oldest->GetLastUpdate() >= threshold) {
            break;
        }
        ReceiverReportsRecord survivor;
        survivor.subscriptionStreamId = oldest->subscriptionStreamId;
        survivor.senderSsrc = oldest->senderSsrc;
        // A time equal to the threshold still counts as fresh, as in the loop's stop test.
        if (oldest->receiverReport && oldest->receiverReport->receiverReportTime >= threshold) {
            survivor.receiverReport = oldest->receiverReport;
        }
        if (oldest->tmmbr && oldest->tmmbr->tmmbrTime >= threshold) {
            survivor.tmmbr = oldest->tmmbr;
        }
        byLastUpdate.erase(oldest);
        if (survivor.receiverReport || survivor.tmmbr) {
            reports_.insert(std::move(survivor));
        }
        ++count;
    }
    return count;
}

// Drops the report and the TMMBR together; false means the receiver had no record.
bool RtcpReceiverReportAndTmmbrManager::RemoveEntry(uint32_t subscriptionStreamId, uint32_t senderSsrc) {
    auto& byKey = reports_.get<BySubscriptionStreamIdAndSsrc>();
    const auto found = byKey.find(boost::make_tuple(subscriptionStreamId, senderSsrc));
    if (found == byKey.end()) {
        return false;
    }
    byKey.erase(found);
    return true;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
