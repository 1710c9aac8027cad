/*
 * Gathers the RTP and RTCP statistics held for one origin or subscription key and turns them into
 * a single flat list of time series. Both public lookups pass their own pair of managers to
 * Collect, which asks for incoming and then outgoing statistics and hands what it finds to the
 * matching converter. Statistics that are not found add nothing, so an unknown key gives an empty
 * list rather than an error.
 */
#include "Webrtc/WebrtcStatisticsManager.h"

#include <iterator>
#include <utility>

namespace tavrin {
namespace webrtc {
namespace {

// Moves the elements out of series, which the caller must not read afterwards. Reserving first
// limits the growth to one allocation.
void Append(IWebrtcStatisticsManager::TimeSeriesList&& series, IWebrtcStatisticsManager::TimeSeriesList* list) {
    list->reserve(list->size() + series.size());
    list->insert(list->end(), std::make_move_iterator(series.begin()), std::make_move_iterator(series.end()));
}

}  // namespace

// The pointers are only stored here and are dereferenced later without a check, so none of them
// may be null.
WebrtcStatisticsManager::WebrtcStatisticsManager(
    std::shared_ptr<RtpOriginStatisticsManager> rtpOriginStatisticsManager,
    std::shared_ptr<RtpSubscriptionStatisticsManager> rtpSubscriptionStatisticsManager,
    std::shared_ptr<const protocol::rtp::RtpStatisticsToTimeSeriesConverter> rtpStatisticsConverter,
    std::shared_ptr<protocol::rtcp::RtcpOriginStatisticsManager> rtcpOriginStatisticsManager,
    std::shared_ptr<protocol::rtcp::RtcpSubscriptionStatisticsManager> rtcpSubscriptionStatisticsManager,
    std::shared_ptr<const protocol::rtcp::RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter>
        receiverReportExtendedStatisticsConverter,
    std::shared_ptr<const protocol::rtcp::RtcpReceiverReportStatisticsToTimeSeriesConverter>
        receiverReportStatisticsConverter)
    : rtpOriginStatisticsManager_(std::move(rtpOriginStatisticsManager)),
      rtpSubscriptionStatisticsManager_(std::move(rtpSubscriptionStatisticsManager)),
      rtpStatisticsConverter_(std::move(rtpStatisticsConverter)),
      rtcpOriginStatisticsManager_(std::move(rtcpOriginStatisticsManager)),
      rtcpSubscriptionStatisticsManager_(std::move(rtcpSubscriptionStatisticsManager)),
      receiverReportExtendedStatisticsConverter_(std::move(receiverReportExtendedStatisticsConverter)),
      receiverReportStatisticsConverter_(std::move(receiverReportStatisticsConverter)) {}

IWebrtcStatisticsManager::TimeSeriesList WebrtcStatisticsManager::GetTimeSeries(
    const protocol::rtp::RtpOriginStatisticsLookupKey& key) const {
    return Collect(key, *rtpOriginStatisticsManager_, *rtcpOriginStatisticsManager_);
}

IWebrtcStatisticsManager::TimeSeriesList WebrtcStatisticsManager::GetTimeSeries(
    const protocol::rtp::RtpSubscriptionStatisticsLookupKey& key) const {
    return Collect(key, *rtpSubscriptionStatisticsManager_, *rtcpSubscriptionStatisticsManager_);
}

// The template body is in this source file, so the calls that instantiate it have to be here too,
// as both GetTimeSeries overloads are.
template <typename Key, typename RtpManager, typename RtcpManager>
IWebrtcStatisticsManager::TimeSeriesList WebrtcStatisticsManager::Collect(const Key& key, const RtpManager& rtpManager,
                                                                          const RtcpManager& rtcpManager) const {
    TimeSeriesList list;
    for (const auto type : {protocol::rtp::StatisticsType::Incoming, protocol::rtp::StatisticsType::Outgoing}) {
        // Declared inside the loop so that nothing found for incoming carries over to outgoing.
        std::shared_ptr<protocol::rtp::RtpStatistics> rtp;
        if (rtpManager.TryGetStatistics(type, key, &rtp)) {
            // Statistics can exist without a pair of records to compare; they then add no series.
            if (const auto records = rtp->GetPreviousAndCurrent()) {
                Append(
                    rtpStatisticsConverter_->ConvertToTimeSeries(key.ssrc, type, records->Current, records->Previous),
                    &list);
            }
        }

        std::shared_ptr<protocol::rtcp::RtcpReceiverReportExtendedStatistics> extended;
        std::shared_ptr<const protocol::rtcp::RtcpReceiverReportExtendedStatisticsRecord> extendedRecord;
        // The extended report is preferred. If its statistics exist but hold no record yet, the
        // plain report below is still tried.
        if (rtcpManager.TryGetReceiverReportExtendedStatistics(type, key, &extended) &&
            extended->TryGetStatisticsRecord(&extendedRecord)) {
            Append(receiverReportExtendedStatisticsConverter_->ConvertToTimeSeries(extendedRecord), &list);
            // Skips the plain report for this direction only, so one direction never yields both.
            // Incoming with an extended report and outgoing with just a plain one gives one of
            // each. Code added at the end of the loop body would be skipped here as well.
            continue;
        }
        std::shared_ptr<protocol::rtcp::RtcpReceiverReportStatistics> plain;
        if (rtcpManager.TryGetReceiverReportStatistics(type, key, &plain)) {
            if (const auto record = plain->GetStatisticsRecord()) {
                Append(receiverReportStatisticsConverter_->ConvertToTimeSeries(record), &list);
            }
        }
    }
    return list;
}

}  // namespace webrtc
}  // namespace tavrin
