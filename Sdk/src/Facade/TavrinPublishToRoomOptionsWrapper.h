#pragma once

#include "Sdk/Facade/TavrinPublishToRoomOptions.h"

#include "Sdk/Express/PublishToRoomOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Holds the core's options for the wrappers, factories and builders that read them.
class TavrinPublishToRoomOptionsWrapper final : public TavrinPublishToRoomOptions {
public:
    // Throws TavrinException "publishToRoomOptions cannot be null" for an empty pointer.
    explicit TavrinPublishToRoomOptionsWrapper(
        const std::shared_ptr<const express::PublishToRoomOptions>& publishToRoomOptions);

    const std::shared_ptr<const express::PublishToRoomOptions>& publishToRoomOptions() const {
        return wrappedPublishToRoomOptions_;
    }

private:
    const std::shared_ptr<const express::PublishToRoomOptions> wrappedPublishToRoomOptions_;
};

}  // namespace facade
}  // namespace tavrin
