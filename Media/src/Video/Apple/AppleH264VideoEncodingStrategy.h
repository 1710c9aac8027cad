#pragma once

#include "Media/Video/IH264VideoEncodingStrategy.h"
#include "Platform/Apple/Time.h"

#include <boost/optional.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace environment {
class IDeviceInfoProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class Buffer;
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
class IPayloadToNativeFrameConverterStrategy;
namespace platform {
namespace apple {
class CompressionSession;
class SampleBuffer;
}  // namespace apple
}  // namespace platform
namespace video {
namespace apple {

// Encodes raw video with the platform's compression session into H.264 payloads, one per NAL unit,
// the parameter sets first on key frames. Output reaches the callback on the session's output thread.
// Driven by one caller at a time; a key-frame request may come from any thread.
class AppleH264VideoEncodingStrategy final : public IH264VideoEncodingStrategy,
                                             public std::enable_shared_from_this<AppleH264VideoEncodingStrategy> {
public:
    static constexpr uint64_t kInitialBitRateInBitsPerSecond = 399999;
    static constexpr uint64_t kInitialFramesPerSecond = 15;
    static constexpr int32_t kMaxKeyFrameInterval = 7200;

    AppleH264VideoEncodingStrategy(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const environment::IDeviceInfoProvider>& deviceInfoProvider,
        const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverter,
        const std::shared_ptr<logging::Logger>& logger);
    ~AppleH264VideoEncodingStrategy() override;

    void Initialize(const pipeline::video::Dimensions& dimensions,
                    const boost::optional<pipeline::video::Dimensions>& aspectRatio,
                    const pipeline::FramesPerSecond& framesPerSecond, const system::BitsPerSecond& bitRate) override;
    void Deinitialize() override;
    void EncodeFrame(const std::shared_ptr<pipeline::Payload>& payload, const EncodedOutputCallback& callback) override;
    void RequestKeyFrame() override;
    void SetAspectRatio(const boost::optional<pipeline::video::Dimensions>& aspectRatio) override;
    void SetTargetBitRate(const system::BitsPerSecond& bitRate) override;
    void SetFramesPerSecond(const pipeline::FramesPerSecond& framesPerSecond) override;
    void SetErrorCallback(const boost::optional<ErrorCallback>& callback) override;

    // Creates and configures a session from the stored settings; none when creation, the profile
    // level or the entropy mode fails.
    void Setup();
    // The average bit rate and, at 120 % of it over one second, the data-rate limit.
    void SetAverageBitRate(int bitsPerSecond);
    // The session, for looking at its properties; null when there is none.
    const platform::apple::CompressionSession* GetSession() const { return session_.get(); }

    // One encoded frame of the input payload, as the session hands it back: its payloads, in stream
    // order, to the callback. Nothing escapes it.
    void HandleEncodedFrame(int32_t status, const platform::apple::SampleBuffer* sampleBuffer,
                            const std::shared_ptr<pipeline::Payload>& input, const EncodedOutputCallback& callback,
                            const platform::apple::Time& presentationTime) const;

    // The NAL units of an encoded sample (4-byte big-endian length before each), each copied into a
    // buffer of its own; on a fault, those read before it.
    std::vector<std::shared_ptr<memory::Buffer>> GetNalUnitsFromSampleBuffer(
        const platform::apple::SampleBuffer* sampleBuffer) const;
    // A copy of the parameter set at index (0: SPS, 1: PPS) of the sample's format description.
    boost::optional<std::shared_ptr<memory::Buffer>> TryGetParameterSetAtIndexFromSampleBuffer(
        const platform::apple::SampleBuffer* sampleBuffer, size_t index) const;

private:
    std::shared_ptr<memory::Buffer> CopyIntoNewBuffer(const uint8_t* data, size_t size) const;
    void EmitEncodedFrame(const platform::apple::SampleBuffer& sampleBuffer,
                          const std::shared_ptr<pipeline::Payload>& input, const EncodedOutputCallback& callback,
                          const platform::apple::Time& presentationTime) const;
    void TearDown();

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const environment::IDeviceInfoProvider> deviceInfoProvider_;
    const std::shared_ptr<IPayloadToNativeFrameConverterStrategy> payloadToNativeFrameConverter_;
    const std::shared_ptr<logging::Logger> logger_;
    boost::optional<pipeline::video::Dimensions> aspectRatio_;
    pipeline::video::Dimensions dimensions_;
    uint64_t framesPerSecond_ = kInitialFramesPerSecond;
    uint64_t targetBitRate_ = kInitialBitRateInBitsPerSecond;
    std::atomic<bool> keyFrameRequested_{false};
    std::unique_ptr<platform::apple::CompressionSession> session_;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
