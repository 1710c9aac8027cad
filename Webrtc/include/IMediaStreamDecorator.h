#pragma once

#include "Webrtc/IMediaStream.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Replaces a media stream by a stream that stands for it.
class IMediaStreamDecorator {
public:
    virtual ~IMediaStreamDecorator() = default;

    virtual std::shared_ptr<IMediaStream> Decorate(const std::shared_ptr<IMediaStream>& stream) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
