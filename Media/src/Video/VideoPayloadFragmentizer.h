#pragma once

#include "Media/Video/IVideoPayloadFragmentationStrategy.h"

#include "Common/Memory/BufferFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {
namespace video {

// Splits each encoded frame of the strategy's codec into RTP payloads of at most 1050 bytes: the
// codec's descriptor followed by a slice of the frame, numbered on across frames, the last one
// marked. Frame bytes are not copied. Other payloads pass unchanged.
class VideoPayloadFragmentizer final : public pipeline::ISharedPayloadFilter {
public:
    static constexpr size_t kMaximumPayloadSize = 1050;

    VideoPayloadFragmentizer(const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                             const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                             const std::shared_ptr<const IVideoPayloadFragmentationStrategy>& strategy)
        : payloadFactory_(payloadFactory), bufferFactory_(bufferFactory), strategy_(strategy) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const IVideoPayloadFragmentationStrategy> strategy_;
    uint64_t nextSequenceNumber_ = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
