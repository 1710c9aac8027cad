#pragma once

#include <memory>

namespace tavrin {
namespace facade {

class TavrinChannelExpressWrapper;
class TavrinJoinChannelOptionsBuilder;
class TavrinRoomExpressWrapper;

// Makes Channel Express objects.
class TavrinChannelExpressFactory {
public:
    // On the given Room Express object; an absent one throws the invalid-argument exception, and one that is
    // not the SDK's own TavrinException.
    static std::shared_ptr<TavrinChannelExpressWrapper> createChannelExpress(
        const std::shared_ptr<TavrinRoomExpressWrapper>& roomExpress);
    // An empty builder.
    static std::shared_ptr<TavrinJoinChannelOptionsBuilder> createJoinChannelOptionsBuilder();
};

}  // namespace facade
}  // namespace tavrin
