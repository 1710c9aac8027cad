#pragma once

#include <memory>

namespace tavrin {
namespace facade {

class TavrinKovraExpressWrapper;
class TavrinRoomExpressOptions;
class TavrinRoomExpressWrapper;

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
};

}  // namespace facade
}  // namespace tavrin
