#pragma once

#include "Media/MediaStatus.h"

#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace media {
class IDeviceIdCompositionStrategy;
class IRenderDevice;
class ISourceDeviceInfo;

namespace platform {
namespace capture {
class CaptureDevice;
class CaptureDeviceInput;
class CaptureSession;
class CaptureVideoDataOutput;
class DispatchQueue;
}  // namespace capture
}  // namespace platform

namespace apple {

class AvFoundationMediaSource;

// Hears the capture session's runtime errors for a source it does not keep alive.
class AvFoundationMediaSourceNotificationHandler {
public:
    explicit AvFoundationMediaSourceNotificationHandler(const std::weak_ptr<AvFoundationMediaSource>& mediaSource)
        : mediaSource_(mediaSource) {}

    void OnNotification(const std::string& name) const;

private:
    const std::weak_ptr<AvFoundationMediaSource> mediaSource_;
};

// A camera capture source: one capture session with its input and output, started, stopped and
// switched between cameras on the source's own serial queue, the queue its frames arrive on too.
// The derived source supplies the capture output.
class AvFoundationMediaSource : public std::enable_shared_from_this<AvFoundationMediaSource> {
public:
    AvFoundationMediaSource(std::shared_ptr<const ISourceDeviceInfo> initialSourceDevice,
                            std::shared_ptr<IDeviceIdCompositionStrategy> deviceIdCompositionStrategy,
                            std::shared_ptr<logging::Logger> logger);
    // Stops on the destroying thread.
    virtual ~AvFoundationMediaSource();

    AvFoundationMediaSource(const AvFoundationMediaSource&) = delete;
    AvFoundationMediaSource& operator=(const AvFoundationMediaSource&) = delete;

    // On the source's queue: starts and returns the outcome. Elsewhere: queues the start and returns OK.
    MediaStatus Start();
    // Queues the stop; always OK.
    MediaStatus Stop();
    // Attaches the device (waiting for the source's queue when called elsewhere) and returns the outcome.
    MediaStatus UpdateSource(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice);

    // The sink of the payloads; attach and detach may come from any thread.
    void SetAttachedRenderDevice(const std::weak_ptr<IRenderDevice>& renderDevice);
    std::shared_ptr<IRenderDevice> GetAttachedRenderDevice() const;

    const std::string& GetQueueName() const { return queueName_; }
    std::shared_ptr<const ISourceDeviceInfo> GetCurrentSourceDevice() const;
    // Null until a device is first attached; a stop keeps it.
    std::shared_ptr<platform::capture::CaptureDevice> GetCaptureDevice() const;
    std::shared_ptr<platform::capture::CaptureSession> GetCaptureSession() const;
    // Null until a device is attached, and again after every stop.
    std::shared_ptr<platform::capture::CaptureVideoDataOutput> GetCaptureOutput() const;

protected:
    MediaStatus StartInternal();
    void StopInternal();
    MediaStatus UpdateSourceInternal(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice);

    // Creates the capture output, stores it in outputSlot at once, adds it to the session and returns
    // OK, or returns why it could not. Called on the queue, under the mutex, inside the session's
    // configuration, with the device input already added.
    virtual MediaStatus SetupCaptureOutput(const std::shared_ptr<platform::capture::DispatchQueue>& queue,
                                           const std::shared_ptr<platform::capture::CaptureSession>& session,
                                           const std::shared_ptr<platform::capture::CaptureDevice>& device,
                                           const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice,
                                           std::shared_ptr<platform::capture::CaptureVideoDataOutput>* outputSlot) = 0;

    bool RunningOnQueue() const;

    const std::shared_ptr<logging::Logger> logger_;

private:
    friend class AvFoundationMediaSourceNotificationHandler;
    void OnCaptureSessionRuntimeError() const;
    // Under the mutex.
    void RemoveNotificationHandler();

    const std::shared_ptr<const ISourceDeviceInfo> initialSourceDevice_;
    const std::shared_ptr<IDeviceIdCompositionStrategy> deviceIdCompositionStrategy_;
    const std::string queueName_;
    const std::shared_ptr<platform::capture::DispatchQueue> queue_;

    mutable std::mutex mutex_;
    std::shared_ptr<const ISourceDeviceInfo> currentSourceDevice_;
    std::shared_ptr<platform::capture::CaptureSession> session_;
    std::shared_ptr<platform::capture::CaptureDevice> device_;
    std::shared_ptr<platform::capture::CaptureDeviceInput> input_;
    std::shared_ptr<platform::capture::CaptureVideoDataOutput> output_;
    // Registered for the session's runtime errors while the session runs.
    std::shared_ptr<AvFoundationMediaSourceNotificationHandler> notificationHandler_;

    mutable std::mutex renderDeviceMutex_;
    std::weak_ptr<IRenderDevice> attachedRenderDevice_;
};

}  // namespace apple
}  // namespace media
}  // namespace tavrin
