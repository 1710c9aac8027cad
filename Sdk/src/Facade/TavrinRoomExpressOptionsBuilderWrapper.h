#pragma once

#include "Sdk/Facade/TavrinRoomExpressOptionsBuilder.h"

#include "Sdk/Express/RoomExpressOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace facade {

// Forwards each setting to the core's builder. Made through std::make_shared, as setters return it.
class TavrinRoomExpressOptionsBuilderWrapper final
    : public TavrinRoomExpressOptionsBuilder,
      public std::enable_shared_from_this<TavrinRoomExpressOptionsBuilderWrapper> {
public:
    // Throws TavrinException "roomExpressOptionsBuilder cannot be null" for an empty pointer.
    explicit TavrinRoomExpressOptionsBuilderWrapper(
        const std::shared_ptr<express::RoomExpressOptionsBuilder>& roomExpressOptionsBuilder);

    std::shared_ptr<TavrinRoomExpressOptionsBuilder> withKovraExpressOptions(
        const std::shared_ptr<TavrinKovraExpressOptions>& options) override;
    std::shared_ptr<TavrinRoomExpressOptions> buildRoomExpressOptions() override;

    const std::shared_ptr<express::RoomExpressOptionsBuilder>& roomExpressOptionsBuilder() const {
        return wrappedRoomExpressOptionsBuilder_;
    }

private:
    const std::shared_ptr<express::RoomExpressOptionsBuilder> wrappedRoomExpressOptionsBuilder_;
};

}  // namespace facade
}  // namespace tavrin
