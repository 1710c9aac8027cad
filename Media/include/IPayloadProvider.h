#pragma once

#include <memory>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {

// Hands out one payload per call, never an empty pointer. The end of the media is an end-of-stream
// control payload, after which it is not called again.
class IPayloadProvider {
public:
    virtual ~IPayloadProvider() = default;

    virtual std::shared_ptr<pipeline::Payload> GetNextFrame() = 0;

    // The worker that calls GetNextFrame has been stopped: a call blocked on another thread should
    // return soon. Any thread; nothing to do for a provider that never blocks.
    virtual void Interrupt() {}
};

}  // namespace media
}  // namespace tavrin
