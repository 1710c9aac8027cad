#pragma once

#include "Media/IPayloadProvider.h"
#include "Media/IUriAudioSourceReader.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace media {
namespace audio {

// The audio side of a URI reader as a payload provider.
class UriAudioPayloadProvider final : public IPayloadProvider {
public:
    explicit UriAudioPayloadProvider(std::shared_ptr<IUriAudioSourceReader> reader) : reader_(std::move(reader)) {}

    std::shared_ptr<pipeline::Payload> GetNextFrame() override { return reader_->ReadAudio(); }
    void Interrupt() override { reader_->StopReading(); }

private:
    const std::shared_ptr<IUriAudioSourceReader> reader_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
