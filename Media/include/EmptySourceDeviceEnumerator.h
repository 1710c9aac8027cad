#pragma once

#include "Media/ISourceDeviceEnumerator.h"
#include "Media/ISourceDeviceInfo.h"

namespace tavrin {
namespace media {

// Lists no devices.
class EmptySourceDeviceEnumerator final : public ISourceDeviceEnumerator {
public:
    std::vector<std::shared_ptr<const ISourceDeviceInfo>> EnumerateSourceDevices(
        pipeline::MediaType /*mediaType*/) const override {
        return {};
    }
};

}  // namespace media
}  // namespace tavrin
