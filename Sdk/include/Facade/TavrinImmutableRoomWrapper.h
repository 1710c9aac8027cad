#pragma once

#include "Sdk/Facade/TavrinString.h"
#include "Sdk/Room/Room.h"

#include <memory>
#include <string>

namespace tavrin {
namespace facade {

class TavrinObservableMembersWrapper;
class TavrinObservableNSUIntegerWrapper;
class TavrinObservableRoomTypeWrapper;
class TavrinObservableStringWrapper;

// A read-only view of a room.
class TavrinImmutableRoomWrapper {
public:
    // Throws TavrinException for an empty pointer.
    explicit TavrinImmutableRoomWrapper(const std::shared_ptr<const room::Room>& immutableRoom);
    virtual ~TavrinImmutableRoomWrapper() = default;

    // Absent for an id that is not UTF-8.
    TavrinString getRoomId() const;
    std::shared_ptr<TavrinObservableStringWrapper> getObservableAlias() const;
    std::shared_ptr<TavrinObservableStringWrapper> getObservableName() const;
    std::shared_ptr<TavrinObservableStringWrapper> getObservableDescription() const;
    std::shared_ptr<TavrinObservableRoomTypeWrapper> getObservableType() const;
    std::shared_ptr<TavrinObservableMembersWrapper> getObservableMembers() const;
    std::shared_ptr<TavrinObservableStringWrapper> getObservableBridgeId() const;
    // The name keeps the public interface's spelling.
    std::shared_ptr<TavrinObservableStringWrapper> getObservablPin() const;
    std::shared_ptr<TavrinObservableNSUIntegerWrapper> getObservableEstimatedSize() const;

    std::shared_ptr<const room::Room> wrappedImmutableRoom() const { return wrappedImmutableRoom_; }

private:
    const std::shared_ptr<const room::Room> wrappedImmutableRoom_;
};

}  // namespace facade
}  // namespace tavrin
