#pragma once

#include "Sdk/Facade/TavrinJoinRoomOptions.h"

#include "Sdk/Express/JoinRoomOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Holds the core's options for the wrappers, factories and builders that read them.
class TavrinJoinRoomOptionsWrapper final : public TavrinJoinRoomOptions {
public:
    // Throws TavrinException "joinRoomOptions cannot be null" for an empty pointer.
    explicit TavrinJoinRoomOptionsWrapper(const std::shared_ptr<const express::JoinRoomOptions>& joinRoomOptions);

    const std::shared_ptr<const express::JoinRoomOptions>& joinRoomOptions() const { return wrappedJoinRoomOptions_; }

private:
    const std::shared_ptr<const express::JoinRoomOptions> wrappedJoinRoomOptions_;
};

}  // namespace facade
}  // namespace tavrin
