#pragma once

#include "Media/IPayloadProvider.h"
#include "Media/IUriVideoSourceReader.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace media {
namespace video {

// The video side of a URI reader as a payload provider.
class UriVideoPayloadProvider final : public IPayloadProvider {
public:
    explicit UriVideoPayloadProvider(std::shared_ptr<IUriVideoSourceReader> reader) : reader_(std::move(reader)) {}

    std::shared_ptr<pipeline::Payload> GetNextFrame() override { return reader_->ReadVideo(); }
    void Interrupt() override { reader_->StopReading(); }

private:
    const std::shared_ptr<IUriVideoSourceReader> reader_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
