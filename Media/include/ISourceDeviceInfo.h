#pragma once

#include "Pipeline/MediaType.h"

#include <string>

namespace tavrin {
namespace media {

// A device that local media can be read from: a camera, a microphone or a virtual source.
class ISourceDeviceInfo {
public:
    virtual ~ISourceDeviceInfo() = default;

    virtual std::string GetName() const = 0;
    virtual pipeline::MediaType GetMediaType() const = 0;
    // Composite ("<source type>#<own id>") as enumerated; a source builder of one type sees the own id.
    virtual std::string GetId() const = 0;
};

}  // namespace media
}  // namespace tavrin
