/*
 * Builds a ready-wired bit rate controller for one sent stream in one of three flavours: relay,
 * origin or MBR. The public methods pick the flavour and hand over to Create, which merges that
 * flavour's defaults with the parameters read from the media description, logs what could not be
 * read, and derives the calculation event's settings. It then packs the merged parameters into a
 * callable that builds a fresh chain of strategies on request, and gives this callable and the
 * event to the controller. Parameters have to be merged before the event is made, and the event
 * before the callable, since each step consumes the one before.
 */
#include "Protocol/Rtcp/BitRateControllerFactory.h"

#include "BitRate/BitRateCompositeStrategy.h"
#include "BitRate/BitRateController.h"
#include "BitRate/BitRateControllerDefaultParameterSets.h"
#include "BitRate/BitRateControllerDefaultParameters.h"
#include "BitRate/BitRateStrategyForAvailableBandwidth.h"
#include "BitRate/BitRateStrategyForAvoidingUnnecessaryUnlimitedUpdates.h"
#include "BitRate/BitRateStrategyForIncreaseThrottling.h"
#include "BitRate/BitRateStrategyForMaximalTemporaryBitRate.h"
#include "BitRate/BitRateStrategyForOverride.h"
#include "BitRate/BitRateStrategyForRangeLimitation.h"
#include "BitRate/BitRateStrategyForRealTimeBitRateCapacity.h"
#include "BitRate/BitRateStrategyForSwitchingBitRateThresholds.h"
#include "BitRate/BitRateStrategyForTimeThrottling.h"
#include "Common/Logging/LogStatement.h"
#include "Rtcp/BitRateCalculationEvent.h"
#include "Rtcp/RtcpReceiverReportAndTmmbrManager.h"

#include <limits>
#include <sstream>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using bitrate::BitRateControllerDefaultParameters;
using bitrate::BitRateControllerDefaultParameterSets;
using Strategies = std::vector<std::shared_ptr<bitrate::IBitRateStrategy>>;
using Unparsed = BitRateControllerDefaultParameters::Unparsed;
using sdp::SdpXBitRateStrategyType;

// Threshold that relay and MBR chains pass to their last strategy; origin chains use the
// configured maximum bit rate in its place.
constexpr uint64_t kUnlimitedThreshold = 4294967295u;

// The separator lives with the caller so that several maps can be written as one list: it starts
// empty and turns into a comma after the first entry. Maps {a=1} and {b=2} written in turn give
// "a=1, b=2", and an empty map between them leaves no stray comma.
void WriteEntries(std::ostream& stream, const Unparsed& unparsed, const char** separator) {
    for (const auto& entry : unparsed) {
        stream << *separator << entry.first << "=" << entry.second;
        *separator = ", ";
    }
}

// "<prefix>Label[k=v, ...], Label[...]" when anything did not read.
class UnreadReport {
public:
    // Keeps a copy of the map, so it must be called after the read that fills it. An empty map
    // still gets its section, which shows as "Label[]" if another section has entries. The label
    // pointer is stored as is and has to outlive the report; string literals do.
    void Add(const char* label, const Unparsed& unparsed) {
        sections_.push_back({label, {unparsed}});
        any_ = any_ || !unparsed.empty();
    }
    // For parameters that are read as a list of sets: the leftovers of all sets end up between one
    // pair of brackets.
    void Add(const char* label, const std::vector<Unparsed>& unparsed) {
        sections_.push_back({label, unparsed});
        // One non-empty map is enough to trigger the log line, and a later empty one does not
        // reset the flag.
        for (const auto& one : unparsed) {
            any_ = any_ || !one.empty();
        }
    }
    // Writes the sections in the order they were added, as a single log statement, and stays
    // silent when every added map was empty.
    void LogIfAny(const std::shared_ptr<logging::Logger>& logger) const {
        if (!any_) {
            return;
        }
        std::ostringstream text;
        text << "Some bit rate control parameters were unable to be parsed: ";
        const char* sectionSeparator = "";
        for (const auto& section : sections_) {
            text << sectionSeparator << section.label << "[";
            // Restarted for each section, so a comma never follows an opening bracket, but shared
            // by the maps inside the section.
            const char* separator = "";
            for (const auto& unparsed : section.maps) {
                WriteEntries(text, unparsed, &separator);
            }
            text << "]";
            sectionSeparator = ", ";
        }
        TAVRIN_LOG(logger, Info) << text.str();
    }

private:
    struct Section {
        const char* label;
        std::vector<Unparsed> maps;
    };
    std::vector<Section> sections_;
    bool any_ = false;
};

// Consecutive unlimited updates allowed: one per minimum interval up within a record's validity, and 1.
uint64_t AllowedUnlimitedUpdates(std::chrono::microseconds recordValidity, std::chrono::microseconds minimumUp) {
    // Guards the division below against a zero interval and keeps a negative quotient from turning
    // into a huge unsigned number.
    if (minimumUp.count() <= 0 || recordValidity.count() <= 0) {
        return 1;
    }
    // Integer division drops the remainder: a validity of 10 s with an interval of 3 s gives 3 + 1
    // = 4, and an interval longer than the validity gives 0 + 1 = 1.
    return static_cast<uint64_t>(recordValidity.count() / minimumUp.count()) + 1;
}

}  // namespace

// These four collaborators are shared by every controller the factory makes; the loggers, the
// report manager and the calculation event are made anew in each Create call.
BitRateControllerFactory::BitRateControllerFactory(
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier)
    : timeProvider_(timeProvider),
      disposableFactory_(disposableFactory),
      eventHandlerFactory_(eventHandlerFactory),
      applicationStatusChangeNotifier_(applicationStatusChangeNotifier) {}

// Chain of seven strategies, without increase throttling or switching thresholds.
std::shared_ptr<disposable::IWrappableInDisposable> BitRateControllerFactory::CreateBitRateControllerForRelay(
    const std::shared_ptr<sdp::SdpMedia>& media, const rtp::parsing::RtpSsrc& ssrc,
    const bitrate::BitRateControlsType& controls, const std::shared_ptr<IRtcpDestinationOrigin>& origin,
    const std::shared_ptr<bitrate::IBitRateControllerEventHandler>& eventHandler,
    const std::shared_ptr<logging::Logger>& logger) const {
    return Create(Kind::kRelay, media, ssrc, controls, origin, eventHandler, logger);
}

// Adds increase throttling to the relay's chain, which makes eight strategies, and takes the
// configured maximum as the unlimited threshold.
std::shared_ptr<disposable::IWrappableInDisposable> BitRateControllerFactory::CreateBitRateControllerForOrigin(
    const std::shared_ptr<sdp::SdpMedia>& media, const rtp::parsing::RtpSsrc& ssrc,
    const bitrate::BitRateControlsType& controls, const std::shared_ptr<IRtcpDestinationOrigin>& origin,
    const std::shared_ptr<bitrate::IBitRateControllerEventHandler>& eventHandler,
    const std::shared_ptr<logging::Logger>& logger) const {
    return Create(Kind::kOrigin, media, ssrc, controls, origin, eventHandler, logger);
}

// The relay's chain plus whatever switching threshold strategies can be created from the controls.
std::shared_ptr<disposable::IWrappableInDisposable> BitRateControllerFactory::CreateBitRateControllerForMbr(
    const std::shared_ptr<sdp::SdpMedia>& media, const rtp::parsing::RtpSsrc& ssrc,
    const bitrate::BitRateControlsType& controls, const std::shared_ptr<IRtcpDestinationOrigin>& origin,
    const std::shared_ptr<bitrate::IBitRateControllerEventHandler>& eventHandler,
    const std::shared_ptr<logging::Logger>& logger) const {
    return Create(Kind::kMbr, media, ssrc, controls, origin, eventHandler, logger);
}

std::shared_ptr<disposable::IWrappableInDisposable> BitRateControllerFactory::Create(
    Kind kind, const std::shared_ptr<sdp::SdpMedia>& media, const rtp::parsing::RtpSsrc& ssrc,
    const bitrate::BitRateControlsType& controls, const std::shared_ptr<IRtcpDestinationOrigin>& origin,
    const std::shared_ptr<bitrate::IBitRateControllerEventHandler>& eventHandler,
    const std::shared_ptr<logging::Logger>& logger) const {
    // Comes first because the control values are dereferenced further down, also inside the
    // strategy callable, with no check of their own.
    controls.AssertAllValuesAreInitialized();
    // Both loggers take over the caller's key and key reduction setting and differ in their tag:
    // RR goes to the report manager, BR to everything else here.
    const auto brLogger = std::make_shared<logging::Logger>("BR", logger->GetKey(), logger->IgnoresKeyReduction());
    const auto rrLogger = std::make_shared<logging::Logger>("RR", logger->GetKey(), logger->IgnoresKeyReduction());
    const auto manager = std::make_shared<RtcpReceiverReportAndTmmbrManager>(ssrc, timeProvider_, rrLogger);

    // The line policy is fixed once for all the reads below: the origin flavour goes by the last
    // line, the other two by the first.
    const BitRateControllerDefaultParameters parameters(
        media, kind == Kind::kOrigin ? BitRateControllerDefaultParameters::LinePolicy::kLastLine
                                     : BitRateControllerDefaultParameters::LinePolicy::kFirstLine);
    const bitrate::AllStrategiesParameters& allDefaults =
        kind == Kind::kRelay    ? BitRateControllerDefaultParameterSets::RelayAllStrategies()
        : kind == Kind::kOrigin ? BitRateControllerDefaultParameterSets::OriginAllStrategies()
                                : BitRateControllerDefaultParameterSets::MbrAllStrategies();
    const bitrate::TimeThrottlingParameters& timeDefaults =
        kind == Kind::kRelay    ? BitRateControllerDefaultParameterSets::RelayTimeThrottling()
        : kind == Kind::kOrigin ? BitRateControllerDefaultParameterSets::OriginTimeThrottling()
                                : BitRateControllerDefaultParameterSets::MbrTimeThrottling();

    // Each read gets its own map for leftovers, so that the report can name the group an
    // unreadable entry belongs to.
    UnreadReport report;
    Unparsed unreadExcessive;
    Unparsed unreadIncrease;
    Unparsed unreadRealTime;
    Unparsed unreadTime;
    Unparsed unreadAll;
    std::vector<Unparsed> unreadSwitching;
    bitrate::IncreaseThrottlingParameters increase;
    std::vector<bitrate::SwitchingThresholdsParameters> switching;
    // For relay and MBR the increase parameters stay default-constructed, which is harmless
    // because the chain uses them under the same origin condition.
    if (kind == Kind::kOrigin) {
        increase = parameters.GetDefaultsOrOverrides(SdpXBitRateStrategyType::kIncreaseThrottling,
                                                     BitRateControllerDefaultParameterSets::OriginIncreaseThrottling(),
                                                     &unreadIncrease);
    } else {
        // Read for its report only: no strategy of these chains uses it.
        parameters.GetDefaultsOrOverrides(SdpXBitRateStrategyType::kExcessiveRoundTripTime,
                                          BitRateControllerDefaultParameterSets::ExcessiveRoundTripTime(),
                                          &unreadExcessive);
    }
    bitrate::TimeThrottlingParameters timeThrottling =
        parameters.GetDefaultsOrOverrides(SdpXBitRateStrategyType::kTimeThrottling, timeDefaults, &unreadTime);
    if (kind == Kind::kMbr) {
        switching = parameters.GetDefaultsOrOverrides(SdpXBitRateStrategyType::kSwitchingBitRateThresholds,
                                                      BitRateControllerDefaultParameterSets::MbrSwitchingThresholds(),
                                                      &unreadSwitching);
    }
    const bitrate::AllStrategiesParameters all =
        parameters.GetDefaultsOrOverrides(SdpXBitRateStrategyType::kAll, allDefaults, &unreadAll);
    bitrate::RealTimeBrCapacityParameters realTime =
        parameters.GetDefaultsOrOverrides(SdpXBitRateStrategyType::kRealTimeBitRateCapacity,
                                          BitRateControllerDefaultParameterSets::RealTimeBrCapacity(), &unreadRealTime);

    // The conditions mirror those of the reads above, so a group that was not read for this
    // flavour does not appear as an empty section.
    if (kind == Kind::kOrigin) {
        report.Add("IncreaseThrottling", unreadIncrease);
    } else {
        report.Add("ExcessiveBitRoundTripTime", unreadExcessive);
    }
    report.Add("RealTimeBrCapacity", unreadRealTime);
    report.Add("TimeThrottling", unreadTime);
    if (kind == Kind::kMbr) {
        report.Add("SwitchingBitRateThresholds", unreadSwitching);
    }
    report.Add("AllStategies", unreadAll);
    report.LogIfAny(brLogger);

    // The merged set must hold this key as milliseconds, otherwise the lookup fails its check or
    // throws. Widening to microseconds is exact: 1500 ms becomes 1500000 us.
    const std::chrono::microseconds recordValidity =
        BitRateCalculationEvent::GetValueFromConfig<std::chrono::milliseconds>(
            sdp::SdpXBitRateAllStategiesType::kRecordValidityDuration, all);
    const sdp::Interval rttInterval =
        BitRateCalculationEvent::GetValueFromConfig<sdp::Interval>(sdp::SdpXBitRateAllStategiesType::kRttInterval, all);
    // Without a deviation factor no receiver counts as an outlier.
    const double deviationFactor = rttInterval.stdDevMultiple.value_or(std::numeric_limits<double>::infinity());
    // An absent maximum interval becomes a threshold of zero.
    const std::chrono::microseconds roundTripTimeThreshold =
        rttInterval.maxInterval ? std::chrono::microseconds(*rttInterval.maxInterval) : std::chrono::microseconds(0);
    // The event comes back already registered with the origin. Its percentile is 100 for the
    // origin flavour and 80 for relay and MBR.
    const auto calculationEvent = BitRateCalculationEvent::CreateBitRateCalculationEvent(
        timeProvider_, manager, ssrc, disposableFactory_, origin, eventHandlerFactory_,
        applicationStatusChangeNotifier_, recordValidity, deviationFactor, roundTripTimeThreshold,
        statistics::Percentile{kind == Kind::kOrigin ? 100u : 80u}, brLogger);

    const uint64_t unlimitedThreshold =
        kind == Kind::kOrigin ? controls.MaximumBitRateInBps->GetValue() : kUnlimitedThreshold;
    // Has to be read before the parameters are moved into the callable below. It uses the merged
    // set, so an override in the media description also changes the number of unlimited updates
    // allowed.
    const std::chrono::microseconds minimumUp = bitrate::BitRateStrategyForTimeThrottling::GetValueFromConfig(
        timeThrottling, sdp::SdpXBitRateTimeThrottlingType::kMinIntervalUp);
    const uint64_t allowedUnlimitedUpdates = AllowedUnlimitedUpdates(recordValidity, minimumUp);
    const uint32_t streamSsrc = ssrc.GetValue();
    // Everything is captured by value because the controller may run this after Create has
    // returned. The captures are const inside the body, and the strategies are given them without
    // a move, so each run starts from the same parameters.
    bitrate::BitRateController::StrategyFactory strategies =
        [kind, streamSsrc, controls, realTime = std::move(realTime), timeThrottling = std::move(timeThrottling),
         increase = std::move(increase), switching = std::move(switching), calculationEvent, brLogger,
         unlimitedThreshold, allowedUnlimitedUpdates]() -> std::shared_ptr<bitrate::IBitRateStrategy> {
        // Strategies are handed to the composite in the order they are added here, so moving a
        // line changes the chain. These three open it for every flavour.
        Strategies chain{std::make_shared<bitrate::BitRateStrategyForAvailableBandwidth>(),
                         std::make_shared<bitrate::BitRateStrategyForMaximalTemporaryBitRate>(),
                         std::make_shared<bitrate::BitRateStrategyForOverride>()};
        // Placed after the override and ahead of the capacity and range strategies.
        if (kind == Kind::kOrigin) {
            chain.push_back(std::make_shared<bitrate::BitRateStrategyForIncreaseThrottling>(increase));
        }
        chain.push_back(
            std::make_shared<bitrate::BitRateStrategyForRealTimeBitRateCapacity>(streamSsrc, realTime, brLogger));
        // The limits are read from the controls when the callable runs, while the unlimited
        // threshold was read once beforehand.
        chain.push_back(std::make_shared<bitrate::BitRateStrategyForRangeLimitation>(
            controls.MinimumBitRateInBps->GetValue(), controls.MaximumBitRateInBps->GetValue()));
        chain.push_back(std::make_shared<bitrate::BitRateStrategyForTimeThrottling>(timeThrottling));
        // The result may hold any number of strategies; an empty one leaves the chain as it is.
        if (kind == Kind::kMbr) {
            const Strategies thresholds = bitrate::BitRateStrategyForSwitchingBitRateThresholds::
                TryCreateBitRateStrategiesForSwitchingBitRateThresholds(controls.BitRateThresholds, streamSsrc,
                                                                        switching, brLogger);
            chain.insert(chain.end(), thresholds.begin(), thresholds.end());
        }
        // Closes the chain for every flavour, behind the switching thresholds where there are any.
        chain.push_back(std::make_shared<bitrate::BitRateStrategyForAvoidingUnnecessaryUnlimitedUpdates>(
            unlimitedThreshold, allowedUnlimitedUpdates, 0));
        // The event lives as long as the strategies can be rebuilt.
        (void)calculationEvent;
        return std::make_shared<bitrate::BitRateCompositeStrategy>(std::move(chain));
    };
    // The controller gets the same event that the callable holds on to.
    return bitrate::BitRateController::CreateBitRateController(controls.InitialBitRateInBps->GetValue(),
                                                               kUnlimitedTmmbrBitRate, timeProvider_,
                                                               std::move(strategies), calculationEvent, eventHandler);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
