#include "Api/Room/RoomParticipantInfoObservableFactory.h"

#include "Sdk/Api/Common/RequestStatusHelper.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/EmptyObservable.h"
#include "Common/Observable/Subscriber.h"
#include "Common/Threading/DispatcherUtilities.h"
#include "Common/Threading/ThreadsafeDispatcher.h"

#include <limits>
#include <map>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {
namespace {

constexpr const char* kParticipantInfoDispatcherName = "RoomParticipantInfoObservable-CallbackDispatcher";

// Room size up to and including, and the base delay of its polls.
const std::map<uint64_t, int64_t>& ParticipantInfoPollDelays() {
    static const std::map<uint64_t, int64_t> kDelays = {
        {16, 1000},
        {64, 2000},
        {256, 4000},
        {1024, 8000},
        {4096, 16000},
        {16384, 32000},
        {std::numeric_limits<uint64_t>::max(), 64000},
    };
    return kDelays;
}

const RoomParticipantInfoData& EmptyParticipantInfo() {
    static const RoomParticipantInfoData kEmpty;
    return kEmpty;
}

}  // namespace

RoomParticipantInfoObservableFactory::RoomParticipantInfoObservableFactory(
    const std::shared_ptr<api::protocol::IProtocol>& protocol,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : protocol_(protocol),
      timerFactory_(timerFactory),
      timeProvider_(timeProvider),
      observableFactory_(observableFactory),
      disposableFactory_(disposableFactory),
      dispatcherFactory_(dispatcherFactory),
      logger_(logger) {}

std::chrono::milliseconds RoomParticipantInfoObservableFactory::GetPollDelay(uint64_t estimatedSize,
                                                                             uint64_t errorCount) {
    const int64_t base = ParticipantInfoPollDelays().lower_bound(estimatedSize)->second;
    int64_t delay = base;
    for (uint64_t i = 0; i < errorCount && delay <= kLongestPollDelayMilliseconds; ++i) {
        delay *= 2;
    }
    return std::chrono::milliseconds(std::min(delay, kLongestPollDelayMilliseconds));
}

IRoomParticipantInfoObservableFactory::EstimatedSizeObservableCreator
RoomParticipantInfoObservableFactory::CreateEstimatedSizeObservableCreator(const std::string& roomId) const {
    const auto self = shared_from_this();
    return [self, roomId]() -> std::shared_ptr<EstimatedSizeObservable> {
        if (roomId.empty()) {
            return std::make_shared<observable::EmptyObservable<unsigned long, tavrin::common::RequestStatus>>(
                self->disposableFactory_, self->observableFactory_->GetUtilities());
        }
        return self->PollRoomParticipantInfo(roomId)
            ->Map<unsigned long>([](const RoomParticipantInfoData& data) { return data.GetEstimatedSize(); })
            ->ShareReplayLatestWhileConnected();
    };
}

std::shared_ptr<RoomParticipantInfoObservableFactory::InfoObservable>
RoomParticipantInfoObservableFactory::PollRoomParticipantInfo(const std::string& roomId) const {
    const std::weak_ptr<const RoomParticipantInfoObservableFactory> weakSelf = shared_from_this();
    const auto disposableFactory = disposableFactory_;
    return observableFactory_->CreateObservable<RoomParticipantInfoData, tavrin::common::RequestStatus>(
        [weakSelf, disposableFactory,
         roomId](const std::shared_ptr<InfoSubscriber>& subscriber) -> std::unique_ptr<disposable::IDisposable> {
            const auto self = weakSelf.lock();
            if (!self) {
                return std::make_unique<disposable::NullDisposable>();
            }
            auto context = std::make_shared<Context>();
            context->callbackDispatcher = self->dispatcherFactory_->EnsureThreadSafety(
                self->dispatcherFactory_->CreateProducerConsumerBasedDispatcher(
                    kDispatcherCapacity, kParticipantInfoDispatcherName,
                    threading::ProducerConsumerOverflowPolicy::Fail, false));
            context->delayedDispatcher =
                self->dispatcherFactory_->CreateDispatcherWithDelay(context->callbackDispatcher, self->timerFactory_);
            context->roomId = roomId;
            context->lastValidTime = self->timeProvider_->GetSteadyClockTimePoint();
            context->subscriber = subscriber;
            TAVRIN_LOG(self->logger_, Info) << "Starting to poll room participant info for room id [" << roomId << "]";
            self->PollRoomParticipantInfoAndScheduleNext(context);
            const auto logger = self->logger_;
            return disposableFactory->CreateAllDisposable([context, subscriber, logger] {
                context->pollerEnabled.store(false, std::memory_order_release);
                subscriber->OnCompleted();
                TAVRIN_LOG(logger, Info) << "Stopped polling room participant info for room id [" << context->roomId
                                         << "]";
            });
        });
}

void RoomParticipantInfoObservableFactory::PollRoomParticipantInfoAndScheduleNext(
    const std::shared_ptr<Context>& context) const {
    const bool enabled = context->pollerEnabled.load(std::memory_order_acquire);
    TAVRIN_LOG(logger_, Debug) << "Polling room participant info for room id [" << context->roomId
                               << "], poller enabled [" << (enabled ? 1 : 0) << "]";
    if (!enabled) {
        return;
    }
    const std::weak_ptr<Context> weakContext = context;
    const std::weak_ptr<const RoomParticipantInfoObservableFactory> weakSelf = shared_from_this();
    observable::Subscriber<RoomParticipantInfoData, tavrin::common::RequestStatus> subscriber(
        [weakContext, weakSelf](const RoomParticipantInfoData& data) {
            const auto context = weakContext.lock();
            const auto self = weakSelf.lock();
            if (context && self) {
                self->OnValidInfo(context, data);
            }
        },
        [] {},
        [weakContext, weakSelf](const tavrin::common::RequestStatus& status) {
            const auto context = weakContext.lock();
            const auto self = weakSelf.lock();
            if (context && self) {
                self->OnFailedPoll(context, status);
            }
        });
    auto subscription = GetRoomParticipantInfo(context)->Subscribe(std::move(subscriber));
    if (context->pollerEnabled.load(std::memory_order_acquire)) {
        context->requestSubscription = std::move(subscription);
    }
}

std::shared_ptr<RoomParticipantInfoObservableFactory::InfoObservable>
RoomParticipantInfoObservableFactory::GetRoomParticipantInfo(const std::shared_ptr<Context>& context) const {
    const std::weak_ptr<Context> weakContext = context;
    const std::weak_ptr<const RoomParticipantInfoObservableFactory> weakSelf = shared_from_this();
    return observableFactory_->CreateObservable<RoomParticipantInfoData, tavrin::common::RequestStatus>(
        [weakContext, weakSelf](
            const std::shared_ptr<InfoSubscriber>& requestSubscriber) -> std::unique_ptr<disposable::IDisposable> {
            const auto self = weakSelf.lock();
            const auto context = weakContext.lock();
            if (!self || !context || !context->pollerEnabled.load(std::memory_order_acquire)) {
                return std::make_unique<disposable::NullDisposable>();
            }
            std::function<void(tavrin::common::RequestStatus, RoomParticipantInfoData)> result =
                [requestSubscriber](tavrin::common::RequestStatus status, const RoomParticipantInfoData& data) {
                    if (status == tavrin::common::RequestStatus::kOk) {
                        requestSubscriber->OnNext(data);
                    } else {
                        requestSubscriber->OnError(status);
                    }
                };
            const auto once = threading::DispatcherUtilities::WrapWithTimeoutInternal(
                context->callbackDispatcher, self->timerFactory_,
                std::chrono::milliseconds(kRequestTimeoutMilliseconds), std::move(result),
                [](const std::function<void(tavrin::common::RequestStatus, RoomParticipantInfoData)>& callback) {
                    callback(tavrin::common::RequestStatus::kTimeout, EmptyParticipantInfo());
                });
            self->protocol_->GetRoomParticipantInfo(
                context->roomId, [once](const api::protocol::RequestStatus& status, const std::string& statusWord,
                                        const api::protocol::GetRoomParticipantInfoResponseData& response) {
                    if (status == api::protocol::RequestStatus::Ok) {
                        RoomParticipantInfoData data;
                        for (const auto& entry : response.ParticipantCounts) {
                            data.ParticipantCounts[entry.first] = static_cast<unsigned long>(entry.second);
                        }
                        once(tavrin::common::RequestStatus::kOk, data);
                    } else {
                        once(api::common::RequestStatusHelper::FromString(statusWord), EmptyParticipantInfo());
                    }
                });
            return std::make_unique<disposable::NullDisposable>();
        });
}

void RoomParticipantInfoObservableFactory::OnValidInfo(const std::shared_ptr<Context>& context,
                                                       const RoomParticipantInfoData& data) const {
    if (!context->pollerEnabled.load(std::memory_order_acquire)) {
        return;
    }
    context->errorCount = 0;
    context->lastEstimatedSize = data.GetEstimatedSize();
    context->lastValidTime = timeProvider_->GetSteadyClockTimePoint();
    TAVRIN_LOG(logger_, Debug) << "Received room participant info update [" << data << "] for room id ["
                               << context->roomId << "]";
    if (context->pollerEnabled.load(std::memory_order_acquire)) {
        context->subscriber->OnNext(data);
    }
    ScheduleNextRoomParticipantInfoPoll(context);
}

void RoomParticipantInfoObservableFactory::OnFailedPoll(const std::shared_ptr<Context>& context,
                                                        tavrin::common::RequestStatus status) const {
    if (!context->pollerEnabled.load(std::memory_order_acquire)) {
        return;
    }
    if (timeProvider_->GetSteadyClockTimePoint() <=
        context->lastValidTime + std::chrono::seconds(kFailureToleranceSeconds)) {
        ++context->errorCount;
        TAVRIN_LOG(logger_, Warn) << "Failed to retrieve room participant info for room id [" << context->roomId
                                  << "] with status [" << api::common::RequestStatusHelper::ToString(status)
                                  << "] errorCount [" << context->errorCount << "]";
        ScheduleNextRoomParticipantInfoPoll(context);
        return;
    }
    TAVRIN_LOG(logger_, Error) << "Failure tolerance [" << kFailureToleranceSeconds << "s] for room id ["
                               << context->roomId << "] since last valid room participant info exceeded";
    // The subscriber learns that polling ended, with the status of the last failure.
    context->pollerEnabled.store(false, std::memory_order_release);
    context->subscriber->OnError(status);
}

void RoomParticipantInfoObservableFactory::ScheduleNextRoomParticipantInfoPoll(
    const std::shared_ptr<Context>& context) const {
    const auto delay = GetPollDelay(context->lastEstimatedSize, context->errorCount);
    TAVRIN_LOG(logger_, Debug) << "Next poll delay is [" << delay.count() << "ms] for room id [" << context->roomId
                               << "]";
    const std::weak_ptr<Context> weakContext = context;
    const std::weak_ptr<const RoomParticipantInfoObservableFactory> weakSelf = shared_from_this();
    auto nextPoll = context->delayedDispatcher->DispatchInCancelable(
        delay,
        [weakContext, weakSelf] {
            const auto context = weakContext.lock();
            const auto self = weakSelf.lock();
            if (context && self) {
                self->PollRoomParticipantInfoAndScheduleNext(context);
            }
        },
        "void tavrin::sdk::api::room::RoomParticipantInfoObservableFactory::ScheduleNextRoomParticipantInfoPoll(const "
        "std::shared_ptr<RoomParticipantInfoPollContext> &) const");
    if (context->pollerEnabled.load(std::memory_order_acquire)) {
        context->nextPoll = std::move(nextPoll);
    }
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
