#pragma once

#include <memory>

namespace tavrin {
namespace facade {

class TavrinChannelOptionsBuilder;
class TavrinKovraWrapper;
class TavrinRoomOptionsBuilder;
class TavrinRoomServiceWrapper;

// Makes room services.
class TavrinRoomServiceFactory {
public:
    // A new room service on the session, which must have been initialised (else TavrinException); an
    // absent session throws the invalid-argument exception.
    static std::shared_ptr<TavrinRoomServiceWrapper> createRoomService(
        const std::shared_ptr<TavrinKovraWrapper>& kovra);
    // Empty builders.
    static std::shared_ptr<TavrinRoomOptionsBuilder> createRoomOptionsBuilder();
    static std::shared_ptr<TavrinChannelOptionsBuilder> createChannelOptionsBuilder();
};

}  // namespace facade
}  // namespace tavrin
