#pragma once

#include <memory>

namespace tavrin {
namespace facade {

class TavrinChannelExpressOptions;
class TavrinChannelExpressOptionsBuilder;
class TavrinChannelExpressWrapper;
class TavrinJoinChannelOptionsBuilder;
class TavrinPublishToChannelOptionsBuilder;
class TavrinRoomExpressWrapper;

// Makes Channel Express objects.
class TavrinChannelExpressFactory {
public:
    // On a new Room Express object made from the options' Room Express options. Absent options throw the
    // invalid-argument exception.
    static std::shared_ptr<TavrinChannelExpressWrapper> createChannelExpress(
        const std::shared_ptr<TavrinChannelExpressOptions>& options);
    // On the given Room Express object, whose options the Channel Express object does not read. Absent options
    // or object throw the invalid-argument exception, an object that is not the SDK's own TavrinException.
    static std::shared_ptr<TavrinChannelExpressWrapper> createChannelExpress(
        const std::shared_ptr<TavrinChannelExpressOptions>& options,
        const std::shared_ptr<TavrinRoomExpressWrapper>& roomExpress);
    // Empty builders, but for the publish-to-channel one: a presenter of a presentation stream with
    // wildcard tokens.
    static std::shared_ptr<TavrinChannelExpressOptionsBuilder> createChannelExpressOptionsBuilder();
    static std::shared_ptr<TavrinJoinChannelOptionsBuilder> createJoinChannelOptionsBuilder();
    static std::shared_ptr<TavrinPublishToChannelOptionsBuilder> createPublishToChannelOptionsBuilder();
};

}  // namespace facade
}  // namespace tavrin
