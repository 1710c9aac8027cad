#pragma once

#include "Sdk/Facade/TavrinChannelExpressOptionsBuilder.h"

#include "Sdk/Express/ChannelExpressOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace facade {

// Forwards each setting to the core's builder. Made through std::make_shared, as setters return it.
class TavrinChannelExpressOptionsBuilderWrapper final
    : public TavrinChannelExpressOptionsBuilder,
      public std::enable_shared_from_this<TavrinChannelExpressOptionsBuilderWrapper> {
public:
    // Throws TavrinException "channelExpressOptionsBuilder cannot be null" for an empty pointer.
    explicit TavrinChannelExpressOptionsBuilderWrapper(
        const std::shared_ptr<express::ChannelExpressOptionsBuilder>& channelExpressOptionsBuilder);

    std::shared_ptr<TavrinChannelExpressOptionsBuilder> withRoomExpressOptions(
        const std::shared_ptr<TavrinRoomExpressOptions>& options) override;
    std::shared_ptr<TavrinChannelExpressOptions> buildChannelExpressOptions() override;

    const std::shared_ptr<express::ChannelExpressOptionsBuilder>& channelExpressOptionsBuilder() const {
        return wrappedChannelExpressOptionsBuilder_;
    }

private:
    const std::shared_ptr<express::ChannelExpressOptionsBuilder> wrappedChannelExpressOptionsBuilder_;
};

}  // namespace facade
}  // namespace tavrin
