#pragma once

#include <memory>

namespace tavrin {
namespace facade {

class TavrinJoinRoomOptionsBuilder;
class TavrinKovraExpressWrapper;
class TavrinPublishToRoomOptionsBuilder;
class TavrinRoomExpressOptions;
class TavrinRoomExpressOptionsBuilder;
class TavrinRoomExpressWrapper;
class TavrinSubscribeToMemberStreamOptionsBuilder;

// Makes Room Express objects.
class TavrinRoomExpressFactory {
public:
    // On a new session Express object made from the options. Absent options throw the invalid-argument
    // exception.
    static std::shared_ptr<TavrinRoomExpressWrapper> createRoomExpress(
        const std::shared_ptr<TavrinRoomExpressOptions>& options);
    // On the given session Express object; absent options or object throw the invalid-argument exception.
    static std::shared_ptr<TavrinRoomExpressWrapper> createRoomExpress(
        const std::shared_ptr<TavrinRoomExpressOptions>& options,
        const std::shared_ptr<TavrinKovraExpressWrapper>& kovraExpress);
    // Empty builders.
    static std::shared_ptr<TavrinRoomExpressOptionsBuilder> createRoomExpressOptionsBuilder();
    static std::shared_ptr<TavrinJoinRoomOptionsBuilder> createJoinRoomOptionsBuilder();
    static std::shared_ptr<TavrinPublishToRoomOptionsBuilder> createPublishToRoomOptionsBuilder();
    static std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder> createSubscribeToMemberStreamOptionsBuilder();
};

}  // namespace facade
}  // namespace tavrin
