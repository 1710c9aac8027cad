#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Math/MinMaxAverageStatisticsCalculator.h"
#include "Common/Network/NetworkConnectionType.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Statistics/Percentile.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/BitRate/BitRateOverride.h"
#include "Protocol/BitRate/BitRateStrategyParameters.h"
#include "Protocol/BitRate/IBitRateCalculationEvent.h"
#include "Protocol/Rtcp/IRtcpDestinationOrigin.h"
#include "Protocol/Rtcp/IRtcpReceiverReportAndTmmbrManager.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Turns the receiver reports, TMMBRs and bit-rate overrides of one sent stream, and the device's
// network connection type, into one BitRateCalculationData per occasion: the available and TMMBR
// bit rates that the configured share of the receivers sustains, the override, round-trip-time
// outliers and statistics. The record is worked out under the event's mutex; listeners are called
// without it, one record at a time in the order the records were made (a record made while
// another is being delivered is delivered by the delivering thread right after).
class BitRateCalculationEvent : public bitrate::IBitRateCalculationEvent,
                                public std::enable_shared_from_this<BitRateCalculationEvent> {
public:
    using Data = BitRateCalculationData;
    using Microseconds = std::chrono::microseconds;

    // Beyond this many records waiting for delivery the oldest is dropped: each record is a whole
    // picture, the newest supersedes it.
    static constexpr size_t kMaxPendingRecords = 8;

    // Owned and initialised (registered with the origin and the notifier).
    static std::shared_ptr<bitrate::IBitRateCalculationEvent> CreateBitRateCalculationEvent(
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<IRtcpReceiverReportAndTmmbrManager>& manager, const rtp::parsing::RtpSsrc& ssrc,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<IRtcpDestinationOrigin>& rtcpDestinationOrigin,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const Microseconds& recordValidityDuration, double roundTripTimeDeviationFactor,
        const Microseconds& roundTripTimeThreshold, const statistics::Percentile& percentile,
        const std::shared_ptr<logging::Logger>& logger);

    // Use CreateBitRateCalculationEvent.
    BitRateCalculationEvent(
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<IRtcpReceiverReportAndTmmbrManager>& manager, const rtp::parsing::RtpSsrc& ssrc,
        const std::shared_ptr<IRtcpDestinationOrigin>& rtcpDestinationOrigin,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
        const Microseconds& recordValidityDuration, double roundTripTimeDeviationFactor,
        const Microseconds& roundTripTimeThreshold, const statistics::Percentile& percentile,
        const std::shared_ptr<logging::Logger>& logger);

    std::unique_ptr<disposable::IDisposable> RegisterBitRateCalculationEventHandler(const Listener& listener) override;

    void HandleReceiverReportPacket(const ReceiverReport& report);
    void HandleTmmbr(const TemporaryMaximumMediaStreamBitRateRequest& request);
    void HandleBitRateOverride(const bitrate::BitRateOverride& override);
    void HandleNetworkConnectionTypeChange(const network::NetworkConnectionType& type);

    // Fills a record prepared with the defaults; mutex_ held.
    void TryGetUpdatedBitRate(Data* data);

    // The value under the key; a missing key fails the check with the map in the message, a value of
    // the other type throws std::bad_variant_access.
    template <typename T>
    static T GetValueFromConfig(sdp::SdpXBitRateAllStategiesType key,
                                const bitrate::AllStrategiesParameters& configuration);

private:
    void Initialize();
    // Makes a record and delivers it (and those made meanwhile); lock holds mutex_ on entry and exit.
    void CalculateAndRaise(std::unique_lock<std::mutex>* lock);

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<IRtcpReceiverReportAndTmmbrManager> rtcpReceiverReportAndTmmbrManager_;
    const rtp::parsing::RtpSsrc ssrc_;
    disposable::DisposableList disposables_;
    const std::shared_ptr<IRtcpDestinationOrigin> rtcpDestinationOrigin_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    const Microseconds recordValidityDuration_;
    const double roundTripTimeDeviationFactor_;
    const Microseconds roundTripTimeThreshold_;
    const statistics::Percentile percentile_;
    const std::shared_ptr<logging::Logger> logger_;
    threading::ThreadAsserter threadAsserter_;
    math::MinMaxAverageStatisticsCalculator<Microseconds> statisticsCalculator_;
    boost::optional<uint64_t> bitRateOverride_;
    bool bitRateOverrideRemoved_ = false;
    std::atomic<network::NetworkConnectionType> networkConnectionType_{network::NetworkConnectionType::Unknown};
    const std::shared_ptr<Event> bitRateCalculationEventHandler_;
    std::mutex mutex_;
    // Records made and not yet delivered, and whether a thread is delivering; under mutex_.
    std::deque<Data> pending_;
    bool delivering_ = false;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin

#include "Rtcp/BitRateCalculationEvent-inl.h"
