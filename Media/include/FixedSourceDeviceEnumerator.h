#pragma once

#include "Media/ISourceDeviceEnumerator.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace media {

// Lists the devices it was given (each by its own id), those of the asked media type in the given order.
class FixedSourceDeviceEnumerator final : public ISourceDeviceEnumerator {
public:
    explicit FixedSourceDeviceEnumerator(std::vector<std::shared_ptr<const ISourceDeviceInfo>> devices);

    std::vector<std::shared_ptr<const ISourceDeviceInfo>> EnumerateSourceDevices(
        pipeline::MediaType mediaType) const override;

private:
    const std::vector<std::shared_ptr<const ISourceDeviceInfo>> devices_;
};

}  // namespace media
}  // namespace tavrin
