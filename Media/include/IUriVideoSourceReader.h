#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/Payload.h"

#include <memory>

namespace tavrin {
namespace media {

// The video side of a URI reader: one payload per call, read on the video source's thread.
class IUriVideoSourceReader {
public:
    virtual ~IUriVideoSourceReader() = default;

    // Never empty; may block on its pipe. Throws TavrinException when start-up fails.
    virtual std::shared_ptr<pipeline::Payload> ReadVideo() = 0;
    virtual pipeline::MediaProtocol GetVideoMediaProtocol() const = 0;
    // The video source stopped reading. Any thread.
    virtual void StopReading() = 0;
};

}  // namespace media
}  // namespace tavrin
