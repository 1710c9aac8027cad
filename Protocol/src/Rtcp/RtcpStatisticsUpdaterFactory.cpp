#include "Rtcp/RtcpStatisticsUpdaterFactory.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"
#include "Rtcp/RtcpNackStatisticsUpdater.h"
#include "Rtcp/RtcpPictureLossIndicationStatisticsUpdater.h"
#include "Rtcp/RtcpReceiverReportStatisticsUpdater.h"
#include "Rtcp/RtcpTargetBitRateLimitationReasonStatisticsUpdater.h"
#include "Rtcp/RtcpTargetBitRateStatisticsUpdater.h"
#include "Rtcp/RtcpTmmbrStatisticsUpdater.h"

#include <string>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

const char* TypeText(rtp::StatisticsType type) {
    switch (type) {
        case rtp::StatisticsType::Incoming:
            return "Incoming";
        case rtp::StatisticsType::Outgoing:
            return "Outgoing";
    }
    return "Unknown";
}

// The NACK records of the statistics manager, as the NACK updaters look for them.
class ManagerNackHolders final : public IRtcpNackStatisticsLookup {
public:
    explicit ManagerNackHolders(std::shared_ptr<const RtcpSenderReportStatisticsUpdater::Manager> manager)
        : manager_(std::move(manager)) {}

    bool TryGetNackStatistics(rtp::StatisticsType type, const rtp::RtpOriginStatisticsLookupKey& key,
                              std::shared_ptr<RtcpNackStatistics>* holder) const override {
        return manager_ != nullptr && manager_->TryGetNackStatistics(type, key, holder);
    }

private:
    const std::shared_ptr<const RtcpSenderReportStatisticsUpdater::Manager> manager_;
};

}  // namespace

RtcpStatisticsUpdaterFactory::RtcpStatisticsUpdaterFactory(
    std::shared_ptr<const statistics::PointFactory> pointFactory,
    std::shared_ptr<RtcpSenderReportStatisticsUpdater::Manager> manager)
    : pointFactory_(std::move(pointFactory)),
      manager_(std::move(manager)),
      nackHolders_(std::make_shared<const ManagerNackHolders>(manager_)) {}

std::unique_ptr<disposable::IDisposable>
RtcpStatisticsUpdaterFactory::CreateStatisticsUpdatersForDestinationSubscription(
    rtp::StatisticsType type, const Builders& builders,
    const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup, Updaters* updaters) const {
    updaters->push_back(
        std::make_shared<RtcpSenderReportStatisticsUpdater>(type, manager_, keyLookup, pointFactory_, builders));
    return std::make_unique<disposable::DisposableList>();
}

std::unique_ptr<disposable::IDisposable> RtcpStatisticsUpdaterFactory::CreateStatisticsUpdatersForDestinationOrigin(
    rtp::StatisticsType type, const Builders& builders,
    const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup, Updaters* updaters) const {
    updaters->push_back(std::make_shared<RtcpReceiverReportStatisticsUpdater>(type, pointFactory_, builders));
    updaters->push_back(
        std::make_shared<RtcpNackStatisticsUpdater>(type, nackHolders_, keyLookup, pointFactory_, builders));
    updaters->push_back(std::make_shared<RtcpPictureLossIndicationStatisticsUpdater>(type, pointFactory_, builders));
    updaters->push_back(std::make_shared<RtcpTmmbrStatisticsUpdater>(type, pointFactory_, builders));
    return std::make_unique<disposable::DisposableList>();
}

std::unique_ptr<disposable::IDisposable> RtcpStatisticsUpdaterFactory::CreateStatisticsUpdatersForSource(
    rtp::StatisticsType type, const Builders& builders,
    const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup, Updaters* updaters) const {
    updaters->push_back(
        std::make_shared<RtcpSenderReportStatisticsUpdater>(type, manager_, keyLookup, pointFactory_, builders));
    updaters->push_back(
        std::make_shared<RtcpNackStatisticsUpdater>(type, nackHolders_, keyLookup, pointFactory_, builders));
    updaters->push_back(std::make_shared<RtcpReceiverReportStatisticsUpdater>(type, pointFactory_, builders));
    updaters->push_back(std::make_shared<RtcpPictureLossIndicationStatisticsUpdater>(type, pointFactory_, builders));
    updaters->push_back(std::make_shared<RtcpTmmbrStatisticsUpdater>(type, pointFactory_, builders));
    return std::make_unique<disposable::DisposableList>();
}

std::unique_ptr<disposable::IDisposable> RtcpStatisticsUpdaterFactory::CreateStatisticsUpdatersForSource(
    rtp::StatisticsType type, const Builders& builders, const rtp::parsing::RtpSsrc& ssrc, Updaters* updaters) const {
    auto registrations = std::make_unique<disposable::DisposableList>();
    std::shared_ptr<statistics::ITimeSeries> bitRate;
    if (auto registration =
            CreateTimeSeries(builders, RtcpStatisticsSeriesNameType::TargetBitRate, type,
                             statistics::UnitType::bitsPerSecond, statistics::ValueType::INT64, ssrc, &bitRate)) {
        registrations->AddDisposable(std::move(registration));
    }
    updaters->push_back(std::make_shared<RtcpTargetBitRateStatisticsUpdater>(ssrc, pointFactory_, bitRate));
    std::shared_ptr<statistics::ITimeSeries> reason;
    if (auto registration =
            CreateTimeSeries(builders, RtcpStatisticsSeriesNameType::TargetBitRateLimitationReason, type,
                             statistics::UnitType::enumeration, statistics::ValueType::STRING, ssrc, &reason)) {
        registrations->AddDisposable(std::move(registration));
    }
    updaters->push_back(
        std::make_shared<RtcpTargetBitRateLimitationReasonStatisticsUpdater>(ssrc, pointFactory_, reason));
    return registrations;
}

std::unique_ptr<disposable::IDisposable> RtcpStatisticsUpdaterFactory::CreateTimeSeries(
    const Builders& builders, RtcpStatisticsSeriesNameType name, rtp::StatisticsType type, statistics::UnitType unit,
    statistics::ValueType value, const rtp::parsing::RtpSsrc& ssrc, std::shared_ptr<statistics::ITimeSeries>* series) {
    const std::string ssrcText = std::to_string(ssrc.GetValue());
    const char* seriesName = RtcpStatisticsSeriesNameText(name);
    const statistics::TimeSeriesLookupKey key(
        statistics::TimeSeriesLookupKey::AppendFragments(TypeText(type), ssrcText), seriesName);
    return builders->CreateTimeSeriesBuilder()
        .WithMonitoredResourceLabel("ssrc", ssrcText)
        .WithMetricKind(statistics::MetricKind::GAUGE)
        .WithUnitType(unit)
        .WithMetricType(seriesName)
        .WithMonitoredResourceType("Stream")
        .WithValueType(value)
        .BuildTimeSeriesAndAddToRegistry(key, series);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
