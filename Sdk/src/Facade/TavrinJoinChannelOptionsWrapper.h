#pragma once

#include "Sdk/Facade/TavrinJoinChannelOptions.h"

#include "Sdk/Express/JoinChannelOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Holds the core's options for the wrappers, factories and builders that read them.
class TavrinJoinChannelOptionsWrapper final : public TavrinJoinChannelOptions {
public:
    // Throws TavrinException "joinChannelOptions cannot be null" for an empty pointer.
    explicit TavrinJoinChannelOptionsWrapper(
        const std::shared_ptr<const express::JoinChannelOptions>& joinChannelOptions);

    const std::shared_ptr<const express::JoinChannelOptions>& joinChannelOptions() const {
        return wrappedJoinChannelOptions_;
    }

private:
    const std::shared_ptr<const express::JoinChannelOptions> wrappedJoinChannelOptions_;
};

}  // namespace facade
}  // namespace tavrin
