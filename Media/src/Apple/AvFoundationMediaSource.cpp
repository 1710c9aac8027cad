/*
 * Runs a camera capture session and switches it between devices. Start, Stop and UpdateSource move
 * their work onto the source's own dispatch queue, where the Internal methods do it. One mutex
 * guards the session, device, input, output and notification handler, and a second one guards only
 * the render device. A start creates a fresh session, attaches a device through
 * UpdateSourceInternal, registers for runtime errors and then runs the session; a stop undoes this
 * but remembers the device for the next start.
 */
#include "Apple/AvFoundationMediaSource.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Media/IDeviceIdCompositionStrategy.h"
#include "Media/ISourceDeviceInfo.h"
#include "Platform/Capture/CaptureDevice.h"
#include "Platform/Capture/CaptureDeviceDirectory.h"
#include "Platform/Capture/CaptureDeviceInput.h"
#include "Platform/Capture/CaptureSession.h"
#include "Platform/Capture/CaptureVideoDataOutput.h"
#include "Platform/Capture/DispatchQueue.h"
#include "Platform/Capture/NotificationCenter.h"

#include <sstream>
#include <utility>

namespace tavrin {
namespace media {
namespace apple {

using platform::capture::CaptureDeviceDirectory;
using platform::capture::CaptureDeviceInput;
using platform::capture::CaptureSession;
using platform::capture::DispatchQueue;
using platform::capture::NotificationCenter;

namespace {

// The object's address makes the name unique among living sources. RunningOnQueue depends on that,
// since it tells queues apart by label alone.
std::string QueueName(const void* source) {
    std::ostringstream name;
    name << "AvFoundationMediaSource@" << source;
    return name.str();
}

std::string Describe(const std::shared_ptr<const ISourceDeviceInfo>& device) {
    if (!device) {
        return "none";
    }
    std::ostringstream text;
    device->Print(&text);
    return text.str();
}

// Commits the session's configuration on every exit.
class ConfigurationScope {
public:
    // A null session is accepted and makes the scope do nothing, so UpdateSourceInternal can open
    // it before checking that a session exists.
    explicit ConfigurationScope(std::shared_ptr<CaptureSession> session) : session_(std::move(session)) {
        if (session_) {
            session_->BeginConfiguration();
        }
    }
    ~ConfigurationScope() {
        if (session_) {
            session_->CommitConfiguration();
        }
    }
    // A copy would commit the same configuration a second time.
    ConfigurationScope(const ConfigurationScope&) = delete;
    ConfigurationScope& operator=(const ConfigurationScope&) = delete;

private:
    const std::shared_ptr<CaptureSession> session_;
};

}  // namespace

// Only stores its arguments and creates the queue; no camera is touched before a start. The queue
// name is declared ahead of the queue in the class, so it is ready when the queue is built from
// it.
AvFoundationMediaSource::AvFoundationMediaSource(
    std::shared_ptr<const ISourceDeviceInfo> initialSourceDevice,
    std::shared_ptr<IDeviceIdCompositionStrategy> deviceIdCompositionStrategy, std::shared_ptr<logging::Logger> logger)
    : logger_(std::move(logger)),
      initialSourceDevice_(std::move(initialSourceDevice)),
      deviceIdCompositionStrategy_(std::move(deviceIdCompositionStrategy)),
      queueName_(QueueName(this)),
      queue_(std::make_shared<DispatchQueue>(queueName_)) {}

AvFoundationMediaSource::~AvFoundationMediaSource() {
    // Called directly because Stop needs shared_from_this, and no owner is left to share at this
    // point. StopInternal calls no virtual method, which matters because the derived part is
    // already gone.
    StopInternal();
}

bool AvFoundationMediaSource::RunningOnQueue() const {
    return DispatchQueue::CurrentLabel() == queueName_;
}

MediaStatus AvFoundationMediaSource::Start() {
    if (RunningOnQueue()) {
        return StartInternal();
    }
    // The captured pointer keeps the source alive until the queued task has run.
    auto self = shared_from_this();
    queue_->Async([self] {
        const auto status = self->StartInternal();
        // The caller already has its OK by now, so a failed start shows up only here and in the
        // log.
        TAVRIN_DEBUG_ASSERT(status == MediaStatus::OK,
                            "Expected StartInternal to succeed, but got status [" << status << "]");
    });
    return MediaStatus::OK;
}

MediaStatus AvFoundationMediaSource::Stop() {
    auto self = shared_from_this();
    // Queued even when called on the queue itself, so a stop runs after work that was queued
    // before it.
    queue_->Async([self] { self->StopInternal(); });
    return MediaStatus::OK;
}

MediaStatus AvFoundationMediaSource::UpdateSource(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) {
    // Waiting synchronously for the queue from a task on that same queue would deadlock.
    // StartInternal relies on this branch.
    if (RunningOnQueue()) {
        return UpdateSourceInternal(sourceDevice);
    }
    auto self = shared_from_this();
    MediaStatus status = MediaStatus::Failed;
    // Capturing by reference works because Sync returns only after the block has run, while the
    // locals still exist.
    queue_->Sync([&] { status = self->UpdateSourceInternal(sourceDevice); });
    return status;
}

void AvFoundationMediaSource::SetAttachedRenderDevice(const std::weak_ptr<IRenderDevice>& renderDevice) {
    // A separate mutex lets the sink be looked up or replaced while a device switch or a stop
    // holds the main one.
    std::lock_guard<std::mutex> lock(renderDeviceMutex_);
    attachedRenderDevice_ = renderDevice;
}

std::shared_ptr<IRenderDevice> AvFoundationMediaSource::GetAttachedRenderDevice() const {
    std::lock_guard<std::mutex> lock(renderDeviceMutex_);
    // Null when no sink was attached or when the attached one no longer exists.
    return attachedRenderDevice_.lock();
}

std::shared_ptr<const ISourceDeviceInfo> AvFoundationMediaSource::GetCurrentSourceDevice() const {
    // This getter and the three below take the main mutex, so they wait for a running switch or
    // stop. The mutex is not recursive: a SetupCaptureOutput override must use its arguments and
    // not call them.
    std::lock_guard<std::mutex> lock(mutex_);
    return currentSourceDevice_;
}

std::shared_ptr<platform::capture::CaptureDevice> AvFoundationMediaSource::GetCaptureDevice() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return device_;
}

std::shared_ptr<CaptureSession> AvFoundationMediaSource::GetCaptureSession() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return session_;
}

std::shared_ptr<platform::capture::CaptureVideoDataOutput> AvFoundationMediaSource::GetCaptureOutput() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
}

MediaStatus AvFoundationMediaSource::UpdateSourceInternal(
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) {
    TAVRIN_CHECK_AT_LEVEL(sourceDevice != nullptr, logging::LogLevel::Warn, "sourceDevice cannot be null");
    std::lock_guard<std::mutex> lock(mutex_);
    const auto description = Describe(sourceDevice);
    if (currentSourceDevice_) {
        TAVRIN_LOG(logger_, Info) << "Attempting to switch media source device from [" << Describe(currentSourceDevice_)
                                  << "] to [" << description << "]";
    }
    // The platform directory knows only its own unique ids, so the composite id is translated
    // first.
    const auto uniqueId = deviceIdCompositionStrategy_->DeviceIdFromCompositeId(sourceDevice->GetId());
    const auto device = CaptureDeviceDirectory::Instance().GetDeviceWithUniqueId(uniqueId);
    if (!device) {
        TAVRIN_LOG(logger_, Warn) << "Attempting to change media source to device [" << description
                                  << "] which does not appear to exist anymore";
        return MediaStatus::DeviceNotFound;
    }
    if (!device->IsConnected()) {
        TAVRIN_LOG(logger_, Warn) << "Attempting to change media source to device [" << description
                                  << "] which is currently not connected";
        return MediaStatus::DeviceNotConnected;
    }
    std::string error;
    // The new input is opened before the old one is removed, so a device that is missing,
    // disconnected or busy leaves the current camera attached.
    auto input = CaptureDeviceInput::Create(device, &error);
    if (!input) {
        TAVRIN_LOG(logger_, Warn) << "Cannot open device [" << description
                                  << "] because it appears to be busy. Error reported: " << error;
        return MediaStatus::DeviceBusy;
    }

    // Groups the removals and additions below into one change, committed on every return path.
    // Declared after the lock, the scope is destroyed first, so the commit still happens under the
    // mutex.
    ConfigurationScope configuration(session_);
    // The old input and output come off first, so that CanAddInput judges the session without
    // them.
    if (input_) {
        if (session_) {
            session_->RemoveInput(input_);
        }
        input_.reset();
    }
    if (output_) {
        if (session_) {
            session_->RemoveOutput(output_);
        }
        output_.reset();
    }
    // A session exists only from a start until the next stop, so a switch outside that time ends
    // here with DeviceBusy.
    if (!session_ || !session_->CanAddInput(input)) {
        TAVRIN_LOG(logger_, Warn) << "Unable to attach capture input for source [" << description << "]";
        return MediaStatus::DeviceBusy;
    }
    session_->AddInput(input);
    input_ = std::move(input);
    device_ = device;
    currentSourceDevice_ = sourceDevice;

    // The slot is the member itself, so an output that was stored before a later setup step failed
    // is still found and removed by the next switch or stop.
    const auto status = SetupCaptureOutput(queue_, session_, device_, sourceDevice, &output_);
    if (status != MediaStatus::OK) {
        return status;
    }
    // An override that reports OK but leaves the slot empty still counts as a failure.
    if (!output_) {
        TAVRIN_LOG(logger_, Warn) << "No AVFoundation capture output object created for device ["
                                  << currentSourceDevice_->GetName() << "]";
        return MediaStatus::Failed;
    }
    return MediaStatus::OK;
}

MediaStatus AvFoundationMediaSource::StartInternal() {
    auto session = std::make_shared<CaptureSession>();
    std::shared_ptr<const ISourceDeviceInfo> device;
    {
        // This block ends before UpdateSource is called, because that takes the same mutex again.
        std::lock_guard<std::mutex> lock(mutex_);
        session_ = session;
        // The device attached last wins over the initial one, so a restart after a switch comes
        // back on the switched camera.
        device = currentSourceDevice_ ? currentSourceDevice_ : initialSourceDevice_;
    }
    // Already on the queue, so this runs inline and returns the real outcome.
    const auto status = UpdateSource(device);
    if (status != MediaStatus::OK) {
        TAVRIN_LOG(logger_, Warn) << "Unable to attach to device [" << (device ? device->GetName() : "none") << "]";
        return status;
    }
    auto handler = std::make_shared<AvFoundationMediaSourceNotificationHandler>(
        std::weak_ptr<AvFoundationMediaSource>(shared_from_this()));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Drops the observer of an earlier start that had no stop in between, so at most one stays
        // registered.
        RemoveNotificationHandler();
        notificationHandler_ = handler;
    }
    // The handler's address serves as the key under which RemoveNotificationHandler later removes
    // the observer. The callback holds the handler weakly, so a notification arriving after its
    // release does nothing.
    NotificationCenter::GetDefault().AddObserver(
        handler.get(),
        [weakHandler = std::weak_ptr<AvFoundationMediaSourceNotificationHandler>(handler)](
            const NotificationCenter::Notification& notification) {
            if (const auto alive = weakHandler.lock()) {
                alive->OnNotification(notification.name);
            }
        },
        CaptureSession::kRuntimeErrorNotification, session.get());
    // Called with the mutex free, since the runtime error path takes it to read the current
    // device.
    session->StartRunning();
    // StartRunning gives no result here, so the session's state decides the outcome.
    if (session->IsRunning()) {
        return MediaStatus::OK;
    }
    TAVRIN_LOG(logger_, Warn) << "Failed to start capture session for [" << device->GetName() << "]";
    return MediaStatus::DeviceBusy;
}

// Runs on the queue after Stop, or on the destroying thread. Each part is checked before use, so a
// repeated stop or one without a start finds nothing to take down. The current device and capture
// device are kept.
void AvFoundationMediaSource::StopInternal() {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto description = Describe(currentSourceDevice_);
    TAVRIN_LOG(logger_, Debug) << "Stopping AvFoundation source device [" << description << "]";
    if (session_) {
        // Capture ends first, so the input and output are removed from a session that no longer
        // runs.
        session_->StopRunning();
        TAVRIN_LOG(logger_, Debug) << "AvFoundation capture session for source device [" << description
                                   << "] has been stopped";
    }
    RemoveNotificationHandler();
    if (input_) {
        if (session_) {
            session_->RemoveInput(input_);
        }
        input_.reset();
    }
    if (output_) {
        if (session_) {
            session_->RemoveOutput(output_);
        }
        output_.reset();
    }
    session_.reset();
    TAVRIN_LOG(logger_, Debug) << "AvFoundation source device [" << description << "] has stopped";
}

void AvFoundationMediaSource::RemoveNotificationHandler() {
    if (notificationHandler_) {
        // Removal comes before the reset because the observer is known by this address, which the
        // reset may free.
        NotificationCenter::GetDefault().RemoveObserver(notificationHandler_.get());
        notificationHandler_.reset();
    }
}

// The platform names no recovery: the error is reported, and the application or the capture
// controllers decide what follows.
void AvFoundationMediaSource::OnCaptureSessionRuntimeError() const {
    std::shared_ptr<const ISourceDeviceInfo> device;
    {
        // Locked only for the copy; the description is built and logged afterwards.
        std::lock_guard<std::mutex> lock(mutex_);
        device = currentSourceDevice_;
    }
    TAVRIN_LOG(logger_, Warn) << "Capture session runtime error for source device [" << Describe(device) << "]";
}

void AvFoundationMediaSourceNotificationHandler::OnNotification(const std::string& name) const {
    // The locked pointer keeps the source alive during the call. If the source is gone, the
    // notification is ignored.
    const auto source = mediaSource_.lock();
    if (source && name == CaptureSession::kRuntimeErrorNotification) {
        source->OnCaptureSessionRuntimeError();
    }
}

}  // namespace apple
}  // namespace media
}  // namespace tavrin
