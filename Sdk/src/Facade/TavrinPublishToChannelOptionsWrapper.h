#pragma once

#include "Sdk/Facade/TavrinPublishToChannelOptions.h"

#include "Sdk/Express/PublishToChannelOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Holds the core's options for the Channel Express objects that read them.
class TavrinPublishToChannelOptionsWrapper final : public TavrinPublishToChannelOptions {
public:
    // Throws TavrinException "publishToChannelOptions cannot be null" for an empty pointer.
    explicit TavrinPublishToChannelOptionsWrapper(
        const std::shared_ptr<const express::PublishToChannelOptions>& publishToChannelOptions);

    const std::shared_ptr<const express::PublishToChannelOptions>& publishToChannelOptions() const {
        return wrappedPublishToChannelOptions_;
    }

private:
    const std::shared_ptr<const express::PublishToChannelOptions> wrappedPublishToChannelOptions_;
};

}  // namespace facade
}  // namespace tavrin
