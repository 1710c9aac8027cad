#pragma once

namespace tavrin {
namespace media {

// Makes the filters that process a pipeline's media as the platform's native frames.
class INativeFrameProcessorFilterFactory {
public:
    virtual ~INativeFrameProcessorFilterFactory() = default;
};

}  // namespace media
}  // namespace tavrin
