#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/Payload.h"

#include <memory>

namespace tavrin {
namespace media {

// The audio side of a URI reader: one payload per call, read on the audio source's thread.
class IUriAudioSourceReader {
public:
    virtual ~IUriAudioSourceReader() = default;

    // Never empty; may block on its pipe. Throws TavrinException when start-up fails.
    virtual std::shared_ptr<pipeline::Payload> ReadAudio() = 0;
    virtual pipeline::MediaProtocol GetAudioMediaProtocol() const = 0;
    // The audio source stopped reading. Any thread.
    virtual void StopReading() = 0;
};

}  // namespace media
}  // namespace tavrin
