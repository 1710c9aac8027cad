#pragma once

#include "Media/Video/IH264VideoDecodingStrategy.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>

class ISVCDecoder;
struct TagBufferInfo;

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class Buffer;
class BufferFactory;
}  // namespace memory
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

class IOpenH264DecoderFactory;
class IOpenH264Logger;

// Decodes H.264 payloads (one NAL unit each) into I420 frames with OpenH264. After a decoding
// error it asks for a key frame, and rebuilds the decoder on the next key frame that does not give
// a picture. Driven from one thread at a time; output comes inside DecodeFrame.
class OpenH264VideoDecodingStrategy final : public IH264VideoDecodingStrategy {
public:
    OpenH264VideoDecodingStrategy(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                  const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                  const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
                                  const std::shared_ptr<const IOpenH264DecoderFactory>& decoderFactory,
                                  const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                  const std::shared_ptr<logging::Logger>& logger,
                                  const std::shared_ptr<const IOpenH264Logger>& openH264Logger);

    void Initialize() override;
    void Deinitialize() override;
    void DecodeFrame(const std::shared_ptr<pipeline::Payload>& payload, const OutputCallback& callback) override;
    // Held pictures carry the last decoded payload's details.
    void Flush(const OutputCallback& callback) override;
    void SetErrorCallback(const boost::optional<ErrorCallback>& callback) override;

private:
    void InitializeInternal();
    bool TryReinitializeDecoder(const pipeline::Payload& payload, uint8_t** planes, TagBufferInfo* bufferInfo);
    bool IsRepeatedError() const;
    void ReportByEscalation(const std::string& message, bool keyFrame, bool throttled);
    void RequestKeyFrame(const pipeline::Payload& payload, const OutputCallback& callback);
    void OutputFrame(const std::shared_ptr<pipeline::Payload>& payload, uint8_t** planes,
                     const TagBufferInfo& bufferInfo, const OutputCallback& callback);
    int64_t Now() const;

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const IOpenH264Logger> openH264Logger_;
    const std::shared_ptr<const IOpenH264DecoderFactory> decoderFactory_;
    std::shared_ptr<ISVCDecoder> decoder_;
    const int expectedOutputFormat_;
    std::shared_ptr<memory::Buffer> inputBuffer_;
    std::shared_ptr<pipeline::Payload> lastInput_;
    ErrorCallback errorCallback_;
    bool reinitializationPending_ = false;
    bool previousFrameError_ = false;
    bool currentFrameError_ = false;
    boost::optional<int64_t> lastErrorTime_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
