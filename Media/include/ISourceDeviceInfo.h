#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/SourceDeviceFacingMode.h"
#include "Pipeline/SourceDeviceLocation.h"
#include "Pipeline/SourceDeviceType.h"

#include <cstddef>
#include <string>

namespace tavrin {
namespace media {

// A device that local media can be read from: a camera, a microphone or a virtual source.
class ISourceDeviceInfo : public system::IPrintable {
public:
    virtual ~ISourceDeviceInfo() = default;

    virtual std::string GetName() const = 0;
    virtual pipeline::MediaType GetMediaType() const = 0;
    // Composite ("<source type>#<own id>") as enumerated; a source builder of one type sees the own id.
    virtual std::string GetId() const = 0;
    virtual pipeline::SourceDeviceType GetDeviceType() const = 0;
    // Undefined for devices that face no particular way.
    virtual pipeline::SourceDeviceFacingMode GetFacingMode() const = 0;
    // Unknown for devices without a place on the device.
    virtual pipeline::SourceDeviceLocation GetLocation() const = 0;
    // Depends on the id alone: descriptions of one device hash alike.
    virtual std::size_t GetHash() const = 0;
};

}  // namespace media
}  // namespace tavrin
