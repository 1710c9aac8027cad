#pragma once

#include "Sdk/Facade/TavrinChannelExpressOptions.h"

#include "Sdk/Express/ChannelExpressOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Holds the core's options for the factories that read them.
class TavrinChannelExpressOptionsWrapper final : public TavrinChannelExpressOptions {
public:
    // Throws TavrinException "channelExpressOptions cannot be null" for an empty pointer.
    explicit TavrinChannelExpressOptionsWrapper(
        const std::shared_ptr<const express::ChannelExpressOptions>& channelExpressOptions);

    const std::shared_ptr<const express::ChannelExpressOptions>& channelExpressOptions() const {
        return wrappedChannelExpressOptions_;
    }

private:
    const std::shared_ptr<const express::ChannelExpressOptions> wrappedChannelExpressOptions_;
};

}  // namespace facade
}  // namespace tavrin
