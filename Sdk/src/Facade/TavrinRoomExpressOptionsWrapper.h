#pragma once

#include "Sdk/Facade/TavrinRoomExpressOptions.h"

#include "Sdk/Express/RoomExpressOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Holds the core's options for the wrappers, factories and builders that read them.
class TavrinRoomExpressOptionsWrapper final : public TavrinRoomExpressOptions {
public:
    // Throws TavrinException "roomExpressOptions cannot be null" for an empty pointer.
    explicit TavrinRoomExpressOptionsWrapper(
        const std::shared_ptr<const express::RoomExpressOptions>& roomExpressOptions);

    const std::shared_ptr<const express::RoomExpressOptions>& roomExpressOptions() const {
        return wrappedRoomExpressOptions_;
    }

private:
    const std::shared_ptr<const express::RoomExpressOptions> wrappedRoomExpressOptions_;
};

}  // namespace facade
}  // namespace tavrin
