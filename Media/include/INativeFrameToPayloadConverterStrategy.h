#pragma once

namespace tavrin {
namespace media {

// Turns a native frame of the platform into a pipeline payload.
class INativeFrameToPayloadConverterStrategy {
public:
    virtual ~INativeFrameToPayloadConverterStrategy() = default;
};

}  // namespace media
}  // namespace tavrin
