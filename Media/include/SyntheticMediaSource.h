#pragma once

#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"

#include "Common/Threading/SpinLock.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {

class IRenderDevice;
class MediaFrameReaderWorker;

// A local source around a frame reader worker: each payload the worker reads goes to the render
// device attached at that moment, or is dropped when none is. Attach and Detach may be called from
// any thread while the worker delivers; a payload never sees a half-exchanged device. Must be owned
// by a shared pointer.
class SyntheticMediaSource final : public IMediaSource,
                                   public IMediaSourceControl,
                                   public std::enable_shared_from_this<SyntheticMediaSource> {
public:
    explicit SyntheticMediaSource(const std::shared_ptr<MediaFrameReaderWorker>& worker);
    ~SyntheticMediaSource() override;

    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override;
    void Detach() override;
    std::shared_ptr<IMediaSourceControl> GetControls() const override;

    // The worker's sink holds the source, so a started source lives until it is stopped.
    MediaStatus Start() override;
    MediaStatus Stop() override;
    void RecoverSignal() override {}
    std::shared_ptr<IMediaSourceControl> Unwrap() override;

private:
    // The device a run of the worker last read, and the attachment it read it at; each run has its own.
    struct AttachedDevice {
        uint64_t attachment = 0;
        std::weak_ptr<IRenderDevice> device;
    };

    // Rereads the reference only when it was replaced since, so a payload costs the device's lock alone.
    void OnPayloadFromWorker(const std::shared_ptr<pipeline::Payload>& payload, AttachedDevice* attached) const;

    const std::shared_ptr<MediaFrameReaderWorker> worker_;

    // Held only to read or replace the reference; Render runs outside it.
    mutable tavrin::threading::SpinLock renderDeviceLock_;
    std::weak_ptr<IRenderDevice> renderDevice_;
    // Counts the replacements of the reference, under the lock; starts above any run's first reading.
    std::atomic<uint64_t> attachments_{1};
};

}  // namespace media
}  // namespace tavrin
