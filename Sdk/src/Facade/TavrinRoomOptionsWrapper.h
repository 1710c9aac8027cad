#pragma once

#include "Sdk/Facade/TavrinRoomOptions.h"

#include "Sdk/Room/RoomOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Holds the core's options for the wrappers, factories and builders that read them.
class TavrinRoomOptionsWrapper final : public TavrinRoomOptions {
public:
    // Throws TavrinException "roomOptions cannot be null" for an empty pointer.
    explicit TavrinRoomOptionsWrapper(const std::shared_ptr<const room::RoomOptions>& roomOptions);

    const std::shared_ptr<const room::RoomOptions>& roomOptions() const { return wrappedRoomOptions_; }

private:
    const std::shared_ptr<const room::RoomOptions> wrappedRoomOptions_;
};

}  // namespace facade
}  // namespace tavrin
