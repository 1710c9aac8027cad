/*
 * Drives the switching between the two monitor states. Each payload goes to the current state
 * first and then on to the sink; when a state raises its event, the registered handler calls
 * SwitchTo, which makes the other state current.
 */
#include "MediaDataMonitoringBufferWorker.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/MediaSinkHandler2.h"

namespace tavrin {
namespace media {

// Registers the handlers here because the constructor cannot yet obtain a weak pointer to the
// worker. The handlers hold it weakly, since a strong pointer would let the worker's own states
// keep it alive.
std::shared_ptr<MediaDataMonitoringBufferWorker> MediaDataMonitoringBufferWorker::Create(
    InitialState initialState, const std::shared_ptr<IMonitorFilterState>& noDataState,
    const std::shared_ptr<IMonitorFilterState>& dataState, const std::shared_ptr<logging::Logger>& logger) {
    auto worker = std::make_shared<MediaDataMonitoringBufferWorker>(initialState, noDataState, dataState, logger);
    const std::weak_ptr<MediaDataMonitoringBufferWorker> weak = worker;
    worker->noDataStateRegistration_ = noDataState->RegisterHandler([weak] {
        const auto alive = weak.lock();
        if (alive) {
            alive->HandleMediaPayloadDetectedEvent();
        }
        return static_cast<bool>(alive);
    });
    worker->dataStateRegistration_ = dataState->RegisterHandler([weak] {
        const auto alive = weak.lock();
        if (alive) {
            alive->HandleMediaPayloadMissingEvent();
        }
        return static_cast<bool>(alive);
    });
    // Activated last, so an event raised from now on already finds its handler.
    worker->currentState_->Activate();
    return worker;
}

MediaDataMonitoringBufferWorker::MediaDataMonitoringBufferWorker(
    InitialState initialState, const std::shared_ptr<IMonitorFilterState>& noDataState,
    const std::shared_ptr<IMonitorFilterState>& dataState, const std::shared_ptr<logging::Logger>& logger)
    : noDataState_(noDataState),
      dataState_(dataState),
      logger_(logger),
      currentState_(initialState == InitialState::NoData ? noDataState : dataState) {}

// Drops the handlers before the members holding the states are destroyed.
MediaDataMonitoringBufferWorker::~MediaDataMonitoringBufferWorker() {
    dataStateRegistration_.reset();
    noDataStateRegistration_.reset();
}

void MediaDataMonitoringBufferWorker::ProcessIncomingPayload(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    currentState_->ProcessPayload(payload);
    sink(payload);
}

// Deactivates the old state before activating the new one, so the two are not active together.
// noDataState_ and dataState_ still own both, so replacing currentState_ destroys neither. The log
// comes last and therefore prints the new state.
void MediaDataMonitoringBufferWorker::SwitchTo(const std::shared_ptr<IMonitorFilterState>& next, const char* what) {
    currentState_->Deactivate();
    currentState_ = next;
    currentState_->Activate();
    TAVRIN_LOG(logger_, Info) << "[" << *this << "] " << what;
}

void MediaDataMonitoringBufferWorker::HandleMediaPayloadDetectedEvent() {
    SwitchTo(dataState_, "Data detected");
}

void MediaDataMonitoringBufferWorker::HandleMediaPayloadMissingEvent() {
    SwitchTo(noDataState_, "No data detected");
}

void MediaDataMonitoringBufferWorker::Print(std::ostream* stream) const {
    *stream << "MediaDataMonitoringBufferWorker[This=" << static_cast<const void*>(this)
            << ", CurrentState=" << *currentState_ << "]";
}

}  // namespace media
}  // namespace tavrin
