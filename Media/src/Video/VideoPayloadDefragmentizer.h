#pragma once

#include "Media/Video/IVideoPayloadFragmentationStrategy.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {

// Joins the RTP payloads of one frame of the strategy's codec into one payload holding the whole
// frame, without its descriptors and without copying. Frames must arrive with consecutive sequence
// numbers and one RTP time stamp; whatever cannot be assembled is dropped, and every time data is
// thrown away a key-frame request goes down the pipeline. Other payloads pass unchanged.
class VideoPayloadDefragmentizer final : public pipeline::ISharedPayloadFilter {
public:
    VideoPayloadDefragmentizer(const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                               const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                               const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
                               const std::shared_ptr<const IVideoPayloadFragmentationStrategy>& strategy,
                               const std::shared_ptr<logging::Logger>& logger)
        : payloadFactory_(payloadFactory),
          bufferFactory_(bufferFactory),
          controlPacketFactory_(controlPacketFactory),
          strategy_(strategy),
          logger_(logger) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    void ClearAccumulatedPayloadsAndRequestKeyFrame(pipeline::SharedPayloadFlow payload, const char* reason,
                                                    const pipeline::SharedPayloadSinkHandler& sink);
    void AddPayloadToFrame(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink);
    void SendAccumulatedPayload(const pipeline::SharedPayloadSinkHandler& sink);
    void Drop(pipeline::SharedPayloadFlow payload, const char* reason, bool frameStart, bool frameEnd,
              bool inSequence) const;
    void ResetFrame();

    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<const IVideoPayloadFragmentationStrategy> strategy_;
    const std::shared_ptr<logging::Logger> logger_;
    std::optional<uint64_t> inputSeqNum_;
    uint64_t outputSeqNum_ = 0;
    bool errInCurrFrame_ = true;
    std::optional<std::shared_ptr<pipeline::Payload>> lastPayload_;
    std::optional<int64_t> lastMinimumLocalTimestamp_;
    std::optional<int64_t> lastMinimumSegmentStartTimeStamp_;
    std::vector<std::shared_ptr<const memory::IBuffer>> currentFrameFragments_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
