#pragma once

#include "Pipeline/MediaType.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace media {

class ISourceDeviceInfo;

// Lists the devices that local media of one type can be read from.
class ISourceDeviceEnumerator {
public:
    virtual ~ISourceDeviceEnumerator() = default;

    // The devices of mediaType, in a fixed order; none for a type the enumerator does not serve.
    virtual std::vector<std::shared_ptr<const ISourceDeviceInfo>> EnumerateSourceDevices(
        pipeline::MediaType mediaType) const = 0;
};

}  // namespace media
}  // namespace tavrin
