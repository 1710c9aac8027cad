#pragma once

#include "Media/Video/IVideoInfoReader.h"

#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

// Reads each coded video frame's key-frame flag, dimensions and frame number from its bit stream and
// attaches them as the payload's video info. Frames that cannot be read are dropped; payloads of
// another media type, or of a protocol the reader does not know, pass unchanged.
class VideoInfoGeneratingFilter final : public pipeline::ISharedPayloadFilter {
public:
    VideoInfoGeneratingFilter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                              const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                              const std::shared_ptr<IVideoInfoReader>& reader,
                              const std::shared_ptr<logging::Logger>& logger)
        : bufferFactory_(bufferFactory), payloadFactory_(payloadFactory), reader_(reader), logger_(logger) {}

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<IVideoInfoReader> reader_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
