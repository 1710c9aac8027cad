#pragma once

#include "Sdk/Facade/TavrinChannelOptionsBuilder.h"

#include "Sdk/Room/ChannelOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace facade {

// Forwards each setting to the core's builder. Made through std::make_shared, as setters return it.
class TavrinChannelOptionsBuilderWrapper final
    : public TavrinChannelOptionsBuilder,
      public std::enable_shared_from_this<TavrinChannelOptionsBuilderWrapper> {
public:
    // Throws TavrinException "channelOptionsBuilder cannot be null" for an empty pointer.
    explicit TavrinChannelOptionsBuilderWrapper(
        const std::shared_ptr<room::ChannelOptionsBuilder>& channelOptionsBuilder);

    std::shared_ptr<TavrinChannelOptionsBuilder> withName(const TavrinString& name) override;
    std::shared_ptr<TavrinChannelOptionsBuilder> withAlias(const TavrinString& alias) override;
    std::shared_ptr<TavrinChannelOptionsBuilder> withDescription(const TavrinString& description) override;
    std::shared_ptr<TavrinChannelOptions> buildChannelOptions() override;

    const std::shared_ptr<room::ChannelOptionsBuilder>& channelOptionsBuilder() const {
        return wrappedChannelOptionsBuilder_;
    }

private:
    const std::shared_ptr<room::ChannelOptionsBuilder> wrappedChannelOptionsBuilder_;
};

}  // namespace facade
}  // namespace tavrin
