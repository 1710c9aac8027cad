#pragma once

#include "Sdk/Facade/TavrinImmutableRoomWrapper.h"
#include "Sdk/Facade/TavrinRequestStatus.h"
#include "Sdk/Facade/TavrinString.h"
#include "Sdk/Room/Room.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace facade {

// A room that the application may change.
class TavrinRoomWrapper : public TavrinImmutableRoomWrapper {
public:
    using CommitCallback = std::function<void(TavrinRequestStatus status, const TavrinString& message)>;

    // Throws TavrinException for an empty pointer.
    explicit TavrinRoomWrapper(const std::shared_ptr<room::Room>& room);

    // An empty function throws the invalid-argument exception. Runs at once with 401 when the room's
    // service is gone.
    void commitChanges(const CommitCallback& callback);
    void reload();

    std::shared_ptr<room::Room> wrappedRoom() const { return wrappedRoom_; }

private:
    const std::shared_ptr<room::Room> wrappedRoom_;
};

}  // namespace facade
}  // namespace tavrin
