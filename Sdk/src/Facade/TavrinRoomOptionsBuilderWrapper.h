#pragma once

#include "Sdk/Facade/TavrinRoomOptionsBuilder.h"

#include "Sdk/Room/RoomOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace facade {

// Forwards each setting to the core's builder. Made through std::make_shared, as setters return it.
class TavrinRoomOptionsBuilderWrapper final : public TavrinRoomOptionsBuilder,
                                              public std::enable_shared_from_this<TavrinRoomOptionsBuilderWrapper> {
public:
    // Throws TavrinException "roomOptionsBuilder cannot be null" for an empty pointer.
    explicit TavrinRoomOptionsBuilderWrapper(const std::shared_ptr<room::RoomOptionsBuilder>& roomOptionsBuilder);

    std::shared_ptr<TavrinRoomOptionsBuilder> withName(const TavrinString& name) override;
    std::shared_ptr<TavrinRoomOptionsBuilder> withAlias(const TavrinString& alias) override;
    std::shared_ptr<TavrinRoomOptionsBuilder> withDescription(const TavrinString& description) override;
    std::shared_ptr<TavrinRoomOptionsBuilder> withType(TavrinRoomType type) override;
    std::shared_ptr<TavrinRoomOptionsBuilder> withOptions(const TavrinStringArray& options) override;
    std::shared_ptr<TavrinRoomOptions> buildRoomOptions() override;

    const std::shared_ptr<room::RoomOptionsBuilder>& roomOptionsBuilder() const { return wrappedRoomOptionsBuilder_; }

private:
    const std::shared_ptr<room::RoomOptionsBuilder> wrappedRoomOptionsBuilder_;
};

}  // namespace facade
}  // namespace tavrin
