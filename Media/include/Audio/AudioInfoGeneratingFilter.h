#pragma once

#include "Media/Audio/IAudioInfoReader.h"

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
namespace audio {

// Gives each compressed audio payload the channels, sample rate and sample count read from its
// packet. Packets that cannot be read are dropped; other media and unknown protocols pass unchanged.
class AudioInfoGeneratingFilter final : public pipeline::ISharedPayloadFilter {
public:
    AudioInfoGeneratingFilter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                              const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                              const std::shared_ptr<const IAudioInfoReader>& reader,
                              const std::shared_ptr<logging::Logger>& logger)
        : bufferFactory_(bufferFactory), payloadFactory_(payloadFactory), reader_(reader), logger_(logger) {}

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const IAudioInfoReader> reader_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
