#pragma once

#include "Api/Protocol/IProtocol.h"
#include "Api/Room/IRoomParticipantInfoObservableFactory.h"
#include "Api/Room/RoomParticipantInfoData.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Observable/ISubscriber.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Threading/IDispatcherFactory.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace sdk {
namespace api {
namespace room {

// Polls "chat.GetRoomParticipantInfo" for a room while its estimated size is observed: one poller per
// observable, however many subscribers share it. The delay grows with the room's size and doubles with
// each failure in a row (at most 120 s); a poller whose failures last past the tolerance stops and errors
// its subscriber with the last failure's status. Results are handled on each poller's own dispatcher.
class RoomParticipantInfoObservableFactory : public IRoomParticipantInfoObservableFactory,
                                             public std::enable_shared_from_this<RoomParticipantInfoObservableFactory> {
public:
    using InfoObservable = observable::IObservable<RoomParticipantInfoData, tavrin::common::RequestStatus>;
    using InfoSubscriber = observable::ISubscriber<RoomParticipantInfoData, tavrin::common::RequestStatus>;

    static constexpr int64_t kRequestTimeoutMilliseconds = 20000;
    static constexpr int64_t kFailureToleranceSeconds = 300;
    static constexpr int64_t kLongestPollDelayMilliseconds = 120000;
    static constexpr size_t kDispatcherCapacity = 4;

    RoomParticipantInfoObservableFactory(const std::shared_ptr<api::protocol::IProtocol>& protocol,
                                         const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                         const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                         const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                                         const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                         const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory,
                                         const std::shared_ptr<logging::Logger>& logger);

    EstimatedSizeObservableCreator CreateEstimatedSizeObservableCreator(const std::string& roomId) const override;

    // The delay before the next poll of a room of that size after that many failures in a row.
    static std::chrono::milliseconds GetPollDelay(uint64_t estimatedSize, uint64_t errorCount);

private:
    struct RoomParticipantInfoPollContext {
        std::shared_ptr<threading::IDispatcher> callbackDispatcher;
        std::shared_ptr<threading::IDispatcherWithDelay> delayedDispatcher;
        std::string roomId;
        uint64_t errorCount = 0;
        uint64_t lastEstimatedSize = 0;
        environment::ITimeProvider::SteadyClockTimePoint lastValidTime{};
        std::shared_ptr<InfoSubscriber> subscriber;
        std::atomic<bool> pollerEnabled{true};
        std::unique_ptr<disposable::IDisposable> requestSubscription;
        std::unique_ptr<disposable::IDisposable> nextPoll;
    };
    using Context = RoomParticipantInfoPollContext;

    std::shared_ptr<InfoObservable> PollRoomParticipantInfo(const std::string& roomId) const;
    void PollRoomParticipantInfoAndScheduleNext(const std::shared_ptr<Context>& context) const;
    std::shared_ptr<InfoObservable> GetRoomParticipantInfo(const std::shared_ptr<Context>& context) const;
    void ScheduleNextRoomParticipantInfoPoll(const std::shared_ptr<Context>& context) const;
    void OnValidInfo(const std::shared_ptr<Context>& context, const RoomParticipantInfoData& data) const;
    void OnFailedPoll(const std::shared_ptr<Context>& context, tavrin::common::RequestStatus status) const;

    const std::shared_ptr<api::protocol::IProtocol> protocol_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
