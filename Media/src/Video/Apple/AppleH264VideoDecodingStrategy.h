#pragma once

#include "Common/Logging/LogStatement.h"
#include "Media/Video/IH264VideoDecodingStrategy.h"
#include "Pipeline/MediaProtocol.h"

#include <chrono>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace disposable {
class IDisposable;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class Buffer;
class BufferFactory;
class IBuffer;
}  // namespace memory
namespace os {
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
}  // namespace pipeline
namespace media {
enum class HardwareAcceleratedDecodingMode : int32_t;
namespace platform {
namespace apple {
class DecompressionSession;
class PixelBuffer;
class VideoFormatDescription;
}  // namespace apple
}  // namespace platform
namespace video {
class H264BitStreamParser;
namespace apple {

// Decodes one NAL unit per payload with the platform's decompression session into NV12 payloads,
// one per picture, the slices of a picture gathered until its last one. Unless told not to, the
// session is torn down while the application is in the background and rebuilt on its return.
class AppleH264VideoDecodingStrategy final : public IH264VideoDecodingStrategy,
                                             public std::enable_shared_from_this<AppleH264VideoDecodingStrategy> {
public:
    static constexpr pipeline::MediaProtocol kOutputPixelFormat = pipeline::MediaProtocol::kNv12;

    AppleH264VideoDecodingStrategy(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusNotifier,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<H264BitStreamParser>& bitStreamParser,
        bool resetWhenBackgrounded, const HardwareAcceleratedDecodingMode& mode);
    ~AppleH264VideoDecodingStrategy() override;

    void Initialize() override;
    void Deinitialize() override;
    void DecodeFrame(const std::shared_ptr<pipeline::Payload>& payload, const OutputCallback& callback) override;
    // Held pictures carry the details of the last picture handed to the session.
    void Flush(const OutputCallback& callback) override;
    void SetErrorCallback(const boost::optional<ErrorCallback>& callback) override;

    bool TrySetup();
    void DecodeCollatedSlices(const std::shared_ptr<pipeline::Payload>& payload,
                              const std::shared_ptr<const memory::IBuffer>& picture, const OutputCallback& callback);
    void OnAppIsBackgroundedStateChanged(bool isBackgrounded);

private:
    void TearDown();
    void OnPicture(int32_t status, platform::apple::PixelBuffer* image,
                   const std::shared_ptr<pipeline::Payload>& payload, const OutputCallback& callback);
    void LogDecodeFailure(const pipeline::Payload& payload, int32_t status) const;

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusNotifier_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<H264BitStreamParser> bitStreamParser_;
    const bool resetWhenBackgrounded_;
    const int32_t decodingMode_;
    std::unique_ptr<disposable::IDisposable> backgroundSubscription_;
    std::shared_ptr<memory::Buffer> sequenceParameterSet_;
    std::shared_ptr<memory::Buffer> pictureParameterSet_;
    std::vector<std::shared_ptr<const memory::IBuffer>> accumulatedSlices_;
    std::shared_ptr<platform::apple::DecompressionSession> session_;
    std::shared_ptr<pipeline::Payload> lastPicture_;
    std::shared_ptr<const platform::apple::VideoFormatDescription> formatDescription_;
    std::mutex mutex_;
    bool tornDownForBackground_ = false;
    bool backgrounded_ = false;
    // Units cut short by the network: one line per decoder every 5 s for each kind.
    logging::SiteThrottle emptyUnitThrottle_{std::chrono::seconds(5)};
    logging::SiteThrottle shortSeiThrottle_{std::chrono::seconds(5)};
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
