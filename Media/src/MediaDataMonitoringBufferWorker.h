/*
 * Declares a buffer worker that leaves all timing to its current monitor state. Payloads and
 * timeouts both go to that state, so after a switch the next deadline comes from the new one. No
 * lock guards currentState_, so payloads, timeouts and state events have to arrive on one thread.
 */
#pragma once

#include "Media/IMonitorFilterState.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/Threading/IBufferWorker.h"

#include <memory>

namespace tavrin {
namespace media {

// Watches a pipeline's flow and switches between its no-data state (whose event means media has
// come) and its data state (whose event means media has gone missing), logging each switch. Every
// payload passes on unchanged. Runs on its thread filter's consumer thread.
class MediaDataMonitoringBufferWorker final : public pipeline::threading::IBufferWorker,
                                              public std::enable_shared_from_this<MediaDataMonitoringBufferWorker> {
public:
    enum class InitialState : int32_t { Data = 0, NoData = 1 };

    // Returns a worker with its handlers registered and its initial state activated; the
    // constructor alone does neither. Both states must be non-null.
    static std::shared_ptr<MediaDataMonitoringBufferWorker> Create(
        InitialState initialState, const std::shared_ptr<IMonitorFilterState>& noDataState,
        const std::shared_ptr<IMonitorFilterState>& dataState, const std::shared_ptr<logging::Logger>& logger);
    // Suits a flow taken to be running already: the first thing reported is missing data.
    static std::shared_ptr<MediaDataMonitoringBufferWorker> CreateWithDataAsInitialState(
        const std::shared_ptr<IMonitorFilterState>& noDataState, const std::shared_ptr<IMonitorFilterState>& dataState,
        const std::shared_ptr<logging::Logger>& logger) {
        return Create(InitialState::Data, noDataState, dataState, logger);
    }
    // Fixing the initial state in the name leaves a signature without it, so the function can be
    // passed as a creator, as the capture pipeline builder does.
    static std::shared_ptr<MediaDataMonitoringBufferWorker> CreateWithNoDataAsInitialState(
        const std::shared_ptr<IMonitorFilterState>& noDataState, const std::shared_ptr<IMonitorFilterState>& dataState,
        const std::shared_ptr<logging::Logger>& logger) {
        return Create(InitialState::NoData, noDataState, dataState, logger);
    }

    // Use Create.
    MediaDataMonitoringBufferWorker(InitialState initialState, const std::shared_ptr<IMonitorFilterState>& noDataState,
                                    const std::shared_ptr<IMonitorFilterState>& dataState,
                                    const std::shared_ptr<logging::Logger>& logger);
    ~MediaDataMonitoringBufferWorker() override;

    void ProcessIncomingPayload(
        const std::shared_ptr<pipeline::Payload>& payload,
        const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;
    // The worker holds back no payloads; the overdue mechanism serves as its timer.
    // GetTimeUntilNextOverduePayload gives the current state's next timeout and
    // SendOverduePayloads lets that state handle it, so silence can be noticed although no payload
    // arrives.
    bool ShouldScheduleOverDuePayloadDelegate() const override { return true; }
    void SendOverduePayloads() override { currentState_->HandleTimeout(); }
    boost::optional<std::chrono::microseconds> GetTimeUntilNextOverduePayload() const override {
        return currentState_->GetTimeUntilNextTimeout();
    }
    void Print(std::ostream* stream) const override;

private:
    // Runs on the no-data state's event and moves to the data state; its counterpart does the
    // reverse.
    void HandleMediaPayloadDetectedEvent();
    void HandleMediaPayloadMissingEvent();
    void SwitchTo(const std::shared_ptr<IMonitorFilterState>& next, const char* what);

    const std::shared_ptr<IMonitorFilterState> noDataState_;
    const std::shared_ptr<IMonitorFilterState> dataState_;
    const std::shared_ptr<logging::Logger> logger_;
    // Points to one of the two states above, and changes only in SwitchTo once constructed.
    std::shared_ptr<IMonitorFilterState> currentState_;
    // Declared after the states, so the registrations are also destroyed before them.
    std::unique_ptr<disposable::IDisposable> noDataStateRegistration_;
    std::unique_ptr<disposable::IDisposable> dataStateRegistration_;
};

}  // namespace media
}  // namespace tavrin
