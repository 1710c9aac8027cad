#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Pipeline/Control/ControlPayloadInfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace webrtc {
class IStream;
}  // namespace webrtc
namespace media {
class IRenderDevice;
namespace stream {

// Turns a stream's mute changes and key-frame requests into control payloads (SetMute with true while
// muted, RequestKeyFrame) rendered into a device, synchronously on the thread that raised them.
// Holds the device; without Attach it does nothing else. Must be owned by a shared pointer.
class StreamControlPayloadAdapter final : public disposable::IWrappableInDisposable,
                                          public std::enable_shared_from_this<StreamControlPayloadAdapter> {
public:
    StreamControlPayloadAdapter(const std::shared_ptr<IRenderDevice>& renderDevice,
                                const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    // Observes the first stream until this adapter is destroyed; the second is not used.
    void Attach(const std::shared_ptr<webrtc::IStream>& stream, const std::shared_ptr<webrtc::IStream>& secondStream);

private:
    void Render(const pipeline::control::ControlPayloadInfo& info);

    const std::shared_ptr<IRenderDevice> renderDevice_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    std::atomic<uint64_t> sequenceNumber_{0};
    std::mutex registrationsMutex_;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
};

}  // namespace stream
}  // namespace media
}  // namespace tavrin
