/*
 * Restarts a failed render device by sending it a stop command, waiting for kRestartDelay and then
 * sending play. Failure reports and timer expiry both go through the dispatcher, and the
 * dispatched tasks create and clear the timer. Tasks and timer handlers hold weak pointers to the
 * strategy and the device, so a pending restart keeps neither alive.
 */
#include "Media/RenderDeviceRestartOnFailureStrategy.h"

#include "Media/IRenderDevice.h"

#include "Common/Environment/ITimer.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/IDispatcher.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <exception>

namespace tavrin {
namespace media {

// Before C++17, a static constexpr member that is bound to a reference needs this definition
// outside the class, or linking fails.
constexpr std::chrono::microseconds RenderDeviceRestartOnFailureStrategy::kRestartDelay;

RenderDeviceRestartOnFailureStrategy::RenderDeviceRestartOnFailureStrategy(
    const std::shared_ptr<threading::IDispatcher>& dispatcher,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : dispatcher_(dispatcher),
      timerFactory_(timerFactory),
      timeProvider_(timeProvider),
      payloadFactory_(payloadFactory),
      logger_(logger) {}

// Stops a restart that is still waiting; a handler that runs anyway finds its weak pointer expired
// and does nothing.
RenderDeviceRestartOnFailureStrategy::~RenderDeviceRestartOnFailureStrategy() {
    if (restartTimer_) {
        restartTimer_->Stop();
    }
}

// Only queues the work, so a return does not mean that the device has been told to stop. The
// strategy must be owned by a shared_ptr, or shared_from_this throws before the try block.
void RenderDeviceRestartOnFailureStrategy::FailureOccurred(const std::weak_ptr<IRenderDevice>& renderDevice) {
    const std::weak_ptr<RenderDeviceRestartOnFailureStrategy> weakSelf = shared_from_this();
    try {
        dispatcher_->Dispatch(
            [weakSelf, renderDevice]() {
                if (const auto self = weakSelf.lock()) {
                    self->HandleFailure(renderDevice);
                }
            },
            "virtual void tavrin::media::RenderDeviceRestartOnFailureStrategy::FailureOccurred(const "
            "std::weak_ptr<IRenderDevice> &)");
    } catch (const std::exception& exception) {
        // The reporter is a device event or a timer thread: the refusal must not end there.
        TAVRIN_LOG(logger_, Error) << "Cannot handle render device failure: " << exception.what();
    }
}

void RenderDeviceRestartOnFailureStrategy::HandleFailure(const std::weak_ptr<IRenderDevice>& renderDevice) {
    // A failure during the delay stops the earlier timer, and the full delay starts again from the
    // newer failure.
    if (restartTimer_) {
        restartTimer_->Stop();
    }
    // Stop is sent at once and play only after the delay. If the device has gone, the command is
    // skipped but the timer is still started.
    SendPlayerControlCommand(renderDevice, pipeline::control::ControlPayloadType::kStop);
    restartTimer_ = timerFactory_->CreateTimer(kRestartDelay, "");
    // The timer belongs to this object, so a strong pointer in its handler would form a cycle and
    // keep both alive.
    const std::weak_ptr<RenderDeviceRestartOnFailureStrategy> weakSelf = shared_from_this();
    restartTimer_->RegisterTimeoutHandler([weakSelf, renderDevice](const std::shared_ptr<environment::ITimer>&) {
        if (const auto self = weakSelf.lock()) {
            self->RestartPlayer(renderDevice);
        }
    });
    restartTimer_->Start();
}

// Called when the timer expires; it passes the play command on to the dispatcher instead of
// sending it from the timer's callback.
void RenderDeviceRestartOnFailureStrategy::RestartPlayer(const std::weak_ptr<IRenderDevice>& renderDevice) {
    const std::weak_ptr<RenderDeviceRestartOnFailureStrategy> weakSelf = shared_from_this();
    dispatcher_->Dispatch(
        [weakSelf, renderDevice]() {
            if (const auto self = weakSelf.lock()) {
                self->SendPlayerControlCommand(renderDevice, pipeline::control::ControlPayloadType::kPlay);
                // An empty pointer means that no restart is pending, so the next failure and the
                // destructor have no timer to stop.
                self->restartTimer_.reset();
            }
        },
        "void tavrin::media::RenderDeviceRestartOnFailureStrategy::RestartPlayer(const std::weak_ptr<IRenderDevice> "
        "&)");
}

void RenderDeviceRestartOnFailureStrategy::SendPlayerControlCommand(
    const std::weak_ptr<IRenderDevice>& renderDevice, const pipeline::control::ControlPayloadType& type) const {
    // The device may have been destroyed during the delay; the command is then dropped without an
    // error.
    const auto device = renderDevice.lock();
    if (!device) {
        return;
    }
    pipeline::PayloadBuilder builder;
    device->Render(builder.WithMediaType(pipeline::MediaType::kControl)
                       .WithMediaProtocol(pipeline::MediaProtocol::kUndefined)
                       .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(type)))
                       .BuildPayloadWithMoving());
}

}  // namespace media
}  // namespace tavrin
