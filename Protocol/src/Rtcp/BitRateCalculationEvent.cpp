/*
 * Turns receiver reports, TMMBRs, bit rate overrides and network changes for one media SSRC into
 * bit rate summaries for its listeners. Each handler updates its input and, unless it returns
 * early, calls CalculateAndRaise, which computes a summary from the unexpired records, queues it
 * and delivers the queue. The mutex guards the records, the override state and the queue, but is
 * released while listeners run. Objects come from the factory method, because the subscriptions
 * can be made only once a shared_ptr owns the object.
 */
#include "Rtcp/BitRateCalculationEvent.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Observable/Subscriber.h"

#include <iterator>
#include <ostream>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using Reports = IRtcpReceiverReportAndTmmbrManager;

// 20 milliseconds, compared with the last round trip time minus the average.
constexpr std::chrono::microseconds kAboveAverageRoundTripTime(20000);
constexpr std::chrono::seconds kLineInterval(2);

// Gives the statistics a log format of their own without defining an operator for the summary's
// type. It holds a reference, so it is meant to live only within one log statement.
struct PrintedStatistics {
    const bitrate::BitRateSummary::RoundTripTimeStatistics& statistics;
};

// Prints minimum/average(deviation)/maximum, for example "10ms/25ms(4ms)/60ms]". Integer division
// cuts 1999 microseconds to 1ms. The closing bracket is written here, the opening one by the
// caller.
std::ostream& operator<<(std::ostream& stream, const PrintedStatistics& printed) {
    const auto& s = printed.statistics;
    return stream << s.minimum.count() / 1000 << "ms"
                  << "/" << s.average.count() / 1000 << "ms"
                  << "(" << s.standardDeviation.count() / 1000 << "ms"
                  << ")"
                  << "/" << s.maximum.count() / 1000 << "ms"
                  << "]";
}

// Each call overwrites the previous identifiers, so the order of the calls in TryGetUpdatedBitRate
// decides which receiver is named.
void CopyIdentifiers(const ReceiverReportsRecord& record, BitRateCalculationEvent::Data* data) {
    data->SubscriptionStreamIdentifier = record.subscriptionStreamId;
    data->SenderSsrc = record.senderSsrc;
}

}  // namespace

std::shared_ptr<bitrate::IBitRateCalculationEvent> BitRateCalculationEvent::CreateBitRateCalculationEvent(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<IRtcpReceiverReportAndTmmbrManager>& manager, const rtp::parsing::RtpSsrc& ssrc,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/,
    const std::shared_ptr<IRtcpDestinationOrigin>& rtcpDestinationOrigin,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const Microseconds& recordValidityDuration, double roundTripTimeDeviationFactor,
    const Microseconds& roundTripTimeThreshold, const statistics::Percentile& percentile,
    const std::shared_ptr<logging::Logger>& logger) {
    auto created = std::make_shared<BitRateCalculationEvent>(
        timeProvider, manager, ssrc, rtcpDestinationOrigin, eventHandlerFactory, applicationStatusChangeNotifier,
        recordValidityDuration, roundTripTimeDeviationFactor, roundTripTimeThreshold, percentile, logger);
    // Cannot be part of the constructor: shared_from_this works only after make_shared has
    // returned.
    created->Initialize();
    return created;
}

// Stores the collaborators and makes no subscriptions, so no handler runs until Initialize.
BitRateCalculationEvent::BitRateCalculationEvent(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<IRtcpReceiverReportAndTmmbrManager>& manager, const rtp::parsing::RtpSsrc& ssrc,
    const std::shared_ptr<IRtcpDestinationOrigin>& rtcpDestinationOrigin,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const Microseconds& recordValidityDuration, double roundTripTimeDeviationFactor,
    const Microseconds& roundTripTimeThreshold, const statistics::Percentile& percentile,
    const std::shared_ptr<logging::Logger>& logger)
    : timeProvider_(timeProvider),
      rtcpReceiverReportAndTmmbrManager_(manager),
      ssrc_(ssrc),
      rtcpDestinationOrigin_(rtcpDestinationOrigin),
      applicationStatusChangeNotifier_(applicationStatusChangeNotifier),
      recordValidityDuration_(recordValidityDuration),
      roundTripTimeDeviationFactor_(roundTripTimeDeviationFactor),
      roundTripTimeThreshold_(roundTripTimeThreshold),
      percentile_(percentile),
      logger_(logger->Clone()),
      bitRateCalculationEventHandler_(eventHandlerFactory->CreateEventHandler<Event>()) {
    TAVRIN_LOG(logger_, Debug) << "Created BitRateCalculationEvent with [" << *rtcpDestinationOrigin_ << "] and ["
                               << ssrc_.GetValue() << "]";
}

void BitRateCalculationEvent::Initialize() {
    // The listeners get a weak pointer, so the registrations, which this object itself keeps in
    // disposables_, do not hold it alive in a cycle.
    const std::weak_ptr<BitRateCalculationEvent> self = shared_from_this();
    disposables_.AddDisposable(rtcpDestinationOrigin_->RegisterReceiverReportHandler(
        event::EventHandler<const ReceiverReport&>::CreateEventListener(
            &BitRateCalculationEvent::HandleReceiverReportPacket, self, std::placeholders::_1)));
    disposables_.AddDisposable(rtcpDestinationOrigin_->RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        event::EventHandler<const TemporaryMaximumMediaStreamBitRateRequest&>::CreateEventListener(
            &BitRateCalculationEvent::HandleTmmbr, self, std::placeholders::_1)));
    disposables_.AddDisposable(rtcpDestinationOrigin_->RegisterBitRateOverrideObserver(
        event::EventHandler<const bitrate::BitRateOverride&>::CreateEventListener(
            &BitRateCalculationEvent::HandleBitRateOverride, self, std::placeholders::_1)));
    disposables_.AddDisposable(applicationStatusChangeNotifier_->GetObservableNetworkConnectionType()->Subscribe(
        observable::Subscriber<network::NetworkConnectionType, std::exception>(
            self, &BitRateCalculationEvent::HandleNetworkConnectionTypeChange)));
}

// Listeners run without mutex_ held, on the thread that is draining the queue, which may not be
// the thread whose event led to the summary.
std::unique_ptr<disposable::IDisposable> BitRateCalculationEvent::RegisterBitRateCalculationEventHandler(
    const Listener& listener) {
    return bitRateCalculationEventHandler_->AddListener(listener, "BitRateCalculationEvent");
}

void BitRateCalculationEvent::HandleReceiverReportPacket(const ReceiverReport& report) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "handle receiver report for bit rate calculation");
    // The lock is passed on by pointer because CalculateAndRaise releases and retakes it around
    // each delivery.
    std::unique_lock<std::mutex> lock(mutex_);
    rtcpReceiverReportAndTmmbrManager_->AddReceiverReport(report);
    CalculateAndRaise(&lock);
}

void BitRateCalculationEvent::HandleTmmbr(const TemporaryMaximumMediaStreamBitRateRequest& request) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "handle tmmbr for bit rate calculation");
    std::unique_lock<std::mutex> lock(mutex_);
    rtcpReceiverReportAndTmmbrManager_->AddTmmbr(request);
    // Bounds the calculations when many receivers send TMMBRs: the next report takes it in.
    if (rtcpReceiverReportAndTmmbrManager_->GetReports().size() > 3) {
        return;
    }
    CalculateAndRaise(&lock);
}

void BitRateCalculationEvent::HandleBitRateOverride(const bitrate::BitRateOverride& override) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "handle bitrate override for bit rate calculation");
    std::unique_lock<std::mutex> lock(mutex_);
    // An empty BitsPerSecond withdraws the override. That clears the stored value and sets a flag
    // that the next calculation reports once, so the two members are never set together.
    bitRateOverride_ = override.BitsPerSecond;
    bitRateOverrideRemoved_ = !override.BitsPerSecond;
    CalculateAndRaise(&lock);
}

void BitRateCalculationEvent::HandleNetworkConnectionTypeChange(const network::NetworkConnectionType& type) {
    // The exchange stores the new type and returns the old one in a single atomic step, so a
    // repeated notification causes no calculation. It happens before the lock is taken, so a
    // calculation already running on another thread may pick up the new type.
    if (networkConnectionType_.exchange(type) == type) {
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    CalculateAndRaise(&lock);
}

// Expects the mutex to be held and returns with it held. One caller at a time drains the queue, so
// listeners get the summaries one by one in the order they were computed.
void BitRateCalculationEvent::CalculateAndRaise(std::unique_lock<std::mutex>* lock) {
    Data data;
    data.NetworkConnectionType = networkConnectionType_.load();
    TryGetUpdatedBitRate(&data);
    // A full queue gives up its oldest summary, so slow listeners miss old states and still get
    // the latest one.
    if (pending_.size() >= kMaxPendingRecords) {
        pending_.pop_front();
    }
    pending_.push_back(std::move(data));
    // Another caller is already in the loop below and will deliver this entry. The same exit
    // serves a listener that triggers a new calculation from inside its callback, which would
    // otherwise recurse.
    if (delivering_) {
        return;
    }
    delivering_ = true;
    try {
        while (!pending_.empty()) {
            // Taken out of the queue before unlocking, because other threads may add or drop
            // entries while the listeners run.
            const Data next = std::move(pending_.front());
            pending_.pop_front();
            lock->unlock();
            bitRateCalculationEventHandler_->Trigger(next);
            lock->lock();
        }
    } catch (...) {
        // A throwing listener leaves the mutex released. It is retaken so that delivering_ is
        // reset under the lock; if the flag stayed set, later summaries would be queued but not
        // delivered. Entries still in the queue wait for the next call.
        if (!lock->owns_lock()) {
            lock->lock();
        }
        delivering_ = false;
        throw;
    }
    delivering_ = false;
}

// Fills in the summary and returns nothing. The caller must hold mutex_, since the records, the
// statistics calculator and the override flags are shared between calls.
void BitRateCalculationEvent::TryGetUpdatedBitRate(Data* data) {
    bitrate::BitRateSummary& summary = data->Summary;
    IRtcpReceiverReportAndTmmbrManager& manager = *rtcpReceiverReportAndTmmbrManager_;

    const auto now = timeProvider_->GetSteadyClockTimePoint();
    // Runs before anything is counted, so records older than the validity period do not affect
    // this summary.
    const size_t expired = manager.Expire(now - recordValidityDuration_);
    if (expired != 0) {
        TAVRIN_LOG(logger_, Debug) << "Expired [" << expired << "] records from RR and TMMBR manager";
    }

    const auto& reports = manager.GetReports();
    const size_t size = reports.size();
    // Finds how many records to skip in each bit rate index. With 20 records and percentile 90
    // this is 20 / 100 * 10 = 2, the third record; with 5 records it is 0.5, which is cut to the
    // first.
    const double position = static_cast<double>(size) / 100.0 * (100.0 - static_cast<double>(percentile_.value));
    // A percentile above 100 would make the position negative, which must not be cast to size_t.
    // The upper bound keeps std::next from passing end(); n equal to size gives end() itself,
    // which is tested before use.
    const size_t n = position > 0.0 ? std::min(static_cast<size_t>(position), size) : 0;
    const auto& byAvailable = reports.get<Reports::ByAvailableBandwidth>();
    const auto& byTmmbr = reports.get<Reports::ByTemporaryMaximumMediaBitRate>();
    const auto availableIt = std::next(byAvailable.begin(), static_cast<std::ptrdiff_t>(n));
    const auto tmmbrIt = std::next(byTmmbr.begin(), static_cast<std::ptrdiff_t>(n));

    summary.ReceiverCount += size;

    const auto& byDeviation = reports.get<Reports::ByDeviationOfLastRoundTripTimeFromAverageRoundTripTime>();
    // Walks from the largest deviation down and stops at the first record that does not qualify.
    // This needs the index sorted upwards, with records lacking statistics at the low end.
    for (auto it = byDeviation.rbegin(); it != byDeviation.rend(); ++it) {
        if (!it->receiverReport || !it->receiverReport->report.roundTripTimeStatistics) {
            break;
        }
        const auto& statistics = *it->receiverReport->report.roundTripTimeStatistics;
        // A last time of 95ms against an average of 70ms counts; a difference of exactly 20ms does
        // not.
        if (statistics.roundTripTime.count() - statistics.roundTripTimeAverage.count() <=
            kAboveAverageRoundTripTime.count()) {
            break;
        }
        ++summary.AboveAverageRoundTripTimeCount;
    }

    const auto& byStdDev = reports.get<Reports::ByStdDevOfLastRoundTripTimeFromAverageRoundTripTime>();
    // Stops early in the same way. The identifiers are copied for each match, so the last match
    // visited is the one that stays.
    for (auto it = byStdDev.rbegin(); it != byStdDev.rend(); ++it) {
        if (it->GetStdDevOfLastRoundTripTimeFromAverageRoundTripTime() <= roundTripTimeDeviationFactor_) {
            break;
        }
        ++summary.OutlyingRoundTripTimeCount;
        CopyIdentifiers(*it, data);
    }

    // One calculator serves both round trip passes, so it is cleared before each.
    statisticsCalculator_.Reset();
    const auto& byLast = reports.get<Reports::ByLastRoundTripTime>();
    // There is no early exit here because the statistics need every record, including those below
    // the threshold.
    for (auto it = byLast.rbegin(); it != byLast.rend(); ++it) {
        const Microseconds last = it->GetLastRoundTripTime();
        statisticsCalculator_.Add(last);
        if (last > roundTripTimeThreshold_) {
            ++summary.ExcessiveRoundTripTimeCount;
            CopyIdentifiers(*it, data);
        }
    }
    summary.MostRecentRoundTripTimes = statisticsCalculator_.GetMinMaxAverageStatistics();

    statisticsCalculator_.Reset();
    const auto& byAverage = reports.get<Reports::ByAverageRoundTripTime>();
    for (auto it = byAverage.rbegin(); it != byAverage.rend(); ++it) {
        const double average = it->GetAverageRoundTripTime();
        // The statistics take whole microseconds, while the threshold test uses the unrounded
        // average: 1000.4 exceeds a threshold of 1000 although it rounds to 1000.
        statisticsCalculator_.Add(Microseconds(math::MinMaxAverageStatisticsCalculator<Microseconds>::Round(average)));
        if (average > static_cast<double>(roundTripTimeThreshold_.count())) {
            ++summary.ExcessiveAverageRoundTripTimeCount;
            CopyIdentifiers(*it, data);
        }
    }
    summary.AverageRoundTripTimes = statisticsCalculator_.GetMinMaxAverageStatistics();

    bool limited = false;
    // The iterator is end() when there are no records or the percentile skips them all, and the
    // chosen record may hold a report but no TMMBR.
    if (tmmbrIt != byTmmbr.end() && tmmbrIt->tmmbr) {
        const uint64_t bitRate = tmmbrIt->tmmbr->request.BitRateBitsPerSecond;
        if (bitRate <= summary.MaximalTemporaryBitRate.BitsPerSecond) {
            summary.MaximalTemporaryBitRate = {tmmbrIt->tmmbr->tmmbrTime.time_since_epoch(), bitRate};
            limited = true;
            // AvailableBitRate still has its starting value here, so the TMMBR sender is named
            // provisionally until the report below is compared.
            if (bitRate <= summary.AvailableBitRate.BitsPerSecond) {
                CopyIdentifiers(*tmmbrIt, data);
            }
        }
    }
    if (availableIt != byAvailable.end() && availableIt->receiverReport) {
        const uint64_t bitRate = availableIt->GetAvailableBandwidth();
        if (bitRate <= summary.AvailableBitRate.BitsPerSecond) {
            summary.AvailableBitRate = {availableIt->receiverReport->receiverReportTime.time_since_epoch(), bitRate};
            limited = true;
            // The lower limit names the receiver, and a tie goes to the report. With a TMMBR of
            // 500000 and an available rate of 300000 the report's sender replaces the TMMBR's;
            // with the figures swapped, the TMMBR's sender stays.
            if (bitRate <= summary.MaximalTemporaryBitRate.BitsPerSecond) {
                CopyIdentifiers(*availableIt, data);
            }
        }
    }

    // A removal is sent as a marker value, so listeners can tell it from never having had an
    // override. An active override is repeated in each summary until it changes.
    if (bitRateOverrideRemoved_) {
        summary.OverrideBitRate.BitsPerSecond = bitrate::BitRateSummary::kOverrideRemoved;
    } else if (bitRateOverride_) {
        summary.OverrideBitRate.BitsPerSecond = *bitRateOverride_;
    }
    // Evaluated before the flag is cleared, otherwise a removal would be logged as no limitation.
    const bool overridden = bitRateOverrideRemoved_ || bitRateOverride_;
    bitRateOverrideRemoved_ = false;

    const bool counted = summary.AboveAverageRoundTripTimeCount != 0 || summary.OutlyingRoundTripTimeCount != 0 ||
                         summary.ExcessiveRoundTripTimeCount != 0 || summary.ExcessiveAverageRoundTripTimeCount != 0;
    // Affects only the log. CalculateAndRaise queues the summary in either case, so listeners also
    // hear that no limit applies.
    if (!counted && !limited && !overridden) {
        TAVRIN_LOG_THROTTLED(logger_, Debug, kLineInterval)
            << "No bit rate limitation in effect for MediaSsrc [" << ssrc_.GetValue() << "]";
        return;
    }
    // Rates are divided by 1000 as integers, so 1999 bits per second shows as 1kbps. The throttle
    // keeps frequent reports from flooding the log.
    TAVRIN_LOG_THROTTLED(logger_, Debug, kLineInterval)
        << "Available Bit Rate [" << summary.AvailableBitRate.BitsPerSecond / 1000
        << "kbps] Maximal Temporary Bit Rate [" << summary.MaximalTemporaryBitRate.BitsPerSecond / 1000
        << "kbps] Override Bit Rate [" << summary.OverrideBitRate.BitsPerSecond / 1000 << "kbps] for MediaSsrc ["
        << ssrc_.GetValue() << "] and SenderSsrc [" << data->SenderSsrc << "] and Excess RTTs ["
        << summary.ExcessiveRoundTripTimeCount << "] and Above Average RTTs [" << summary.AboveAverageRoundTripTimeCount
        << "]"
        << " and AverageRoundTripTimes [" << PrintedStatistics{summary.AverageRoundTripTimes}
        << " and MostRecentRoundTripTimes [" << PrintedStatistics{summary.MostRecentRoundTripTimes} << " and ["
        << summary.ReceiverCount << "] receivers, and network connection type [" << data->NetworkConnectionType << "]";
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
