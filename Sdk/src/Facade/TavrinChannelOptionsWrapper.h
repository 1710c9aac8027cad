#pragma once

#include "Sdk/Facade/TavrinChannelOptions.h"

#include "Sdk/Room/ChannelOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Holds the core's options for the wrappers, factories and builders that read them.
class TavrinChannelOptionsWrapper final : public TavrinChannelOptions {
public:
    // Throws TavrinException "channelOptions cannot be null" for an empty pointer.
    explicit TavrinChannelOptionsWrapper(const std::shared_ptr<const room::ChannelOptions>& channelOptions);

    const std::shared_ptr<const room::ChannelOptions>& channelOptions() const { return wrappedChannelOptions_; }

private:
    const std::shared_ptr<const room::ChannelOptions> wrappedChannelOptions_;
};

}  // namespace facade
}  // namespace tavrin
