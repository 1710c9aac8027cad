#pragma once

#include "Media/Video/IVpxVideoCodecStrategy.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/BitsPerSecond.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Pipeline/Video/Dimensions.h"

#include <vpx/vpx_encoder.h>
#include <boost/optional.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {
namespace media {
namespace video {

// Compresses raw I420 and NV12 frames to VP8 or VP9 with libvpx, configured for real-time streaming:
// one pass, no look-ahead, constant bit rate, error resilient, key frames on request only. Takes in
// key-frame, bit-rate and frame-rate requests; other payloads pass. Runs on one thread.
class VpxVideoEncoder final : public pipeline::ISharedPayloadFilter {
public:
    VpxVideoEncoder(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                    const pipeline::PayloadIdentifier& payloadIdentifier,
                    const std::shared_ptr<const IVpxVideoCodecStrategy>& codecStrategy,
                    const boost::optional<pipeline::video::Dimensions>& aspectRatio, bool isSpeedPrioritized,
                    bool isMultiThreadingEnabled, system::BitsPerSecond bitRate, bool isRtpTimestampFromEncoder);
    ~VpxVideoEncoder() override;
    VpxVideoEncoder(const VpxVideoEncoder&) = delete;
    VpxVideoEncoder& operator=(const VpxVideoEncoder&) = delete;

    void Initialize();
    void Deinitialize();

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

    // The encoded size of an input size under an aspect ratio: cropped to the ratio, even.
    static pipeline::video::Dimensions CropToAspectRatio(const pipeline::video::Dimensions& size,
                                                         const boost::optional<pipeline::video::Dimensions>& ratio);

private:
    void InitializeCodec();
    void ResetImage();
    void ConfigureImageOptimization();
    void ConfigureKeyFrameOptimization();
    void ConfigureQualityVsSpeedBalance();
    void ConfigureControls();
    // Hands a changed configuration to libvpx; a refused one is taken back, so it is tried again.
    void SetConfiguration(const vpx_codec_enc_cfg_t& previous, const char* what, uint64_t value);
    void ReconfigureBasedOnPayloadAttributes(pipeline::SharedPayloadFlow frame);
    void EncodePacket(pipeline::SharedPayloadFlow frame);
    void PassCompressedPayloadsToSink(pipeline::SharedPayloadFlow frame,
                                      const pipeline::SharedPayloadSinkHandler& sink);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const pipeline::PayloadIdentifier payloadIdentifier_;
    const std::shared_ptr<const IVpxVideoCodecStrategy> codecStrategy_;
    const vpx_rational_t codecTimeBase_{1, 900};
    const vpx_rational_t rtpTimeBase_{1, 90000};
    const boost::optional<pipeline::video::Dimensions> aspectRatio_;
    const bool isSpeedPrioritized_;
    const bool isMultiThreadingEnabled_;
    const bool isRtpTimestampFromEncoder_;
    const std::shared_ptr<logging::Logger> logger_;
    threading::ThreadAsserter threadAsserter_;
    std::atomic<bool> isInitialized_{false};
    std::atomic<bool> isCodecInitialized_{false};
    std::atomic<bool> isKeyFrameRequested_{false};
    uint64_t lastKeyFrameSequenceNumber_ = 0;
    std::atomic<uint64_t> bitRate_;
    std::atomic<uint64_t> framesPerSecond_{15};
    // The frame rate the running codec was set up for: libvpx takes it through frame durations.
    uint64_t configuredFramesPerSecond_ = 15;
    std::optional<int64_t> firstTimestamp_;
    uint64_t sequenceNumber_ = 0;
    pipeline::video::Dimensions dimensions_{480, 360};
    vpx_image_t image_{};
    vpx_codec_ctx_t codec_{};
    vpx_codec_enc_cfg_t configuration_{};
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
