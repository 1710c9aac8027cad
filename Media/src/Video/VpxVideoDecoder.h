#pragma once

#include "Media/Video/IVpxVideoCodecStrategy.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <vpx/vpx_decoder.h>

#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {
namespace video {

// Decodes VP8 or VP9 frames of the strategy's protocol into tightly packed I420 frames with libvpx.
// Never feeds libvpx a stream that starts inside a group of pictures: until a key frame (marked in
// the payload's video info) arrives, frames are dropped and a key frame is requested; after a gap or
// a decode error, frames are decoded but a key frame is requested for each. Other payloads pass.
class VpxVideoDecoder final : public pipeline::ISharedPayloadFilter {
public:
    VpxVideoDecoder(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                    const std::shared_ptr<const IVpxVideoCodecStrategy>& strategy);
    ~VpxVideoDecoder() override;
    VpxVideoDecoder(const VpxVideoDecoder&) = delete;
    VpxVideoDecoder& operator=(const VpxVideoDecoder&) = delete;

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    enum KeyFrameState : int32_t { kDecoding = 0, kRecovering = 1, kWaitingForKeyFrame = 2 };

    void Initialize();
    void Decode(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink);
    void Emit(const vpx_image_t& image, pipeline::SharedPayloadFlow payload,
              const pipeline::SharedPayloadSinkHandler& sink);
    std::shared_ptr<pipeline::Payload> MakeKeyFrameRequest(pipeline::SharedPayloadFlow payload) const;

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const IVpxVideoCodecStrategy> strategy_;
    int32_t keyFrameState_ = kWaitingForKeyFrame;
    uint64_t lastInputSequenceNumber_ = UINT64_MAX;
    uint64_t outputSequenceNumber_ = 0;
    vpx_codec_ctx_t context_{};
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
