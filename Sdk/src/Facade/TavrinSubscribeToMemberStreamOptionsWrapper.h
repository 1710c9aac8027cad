#pragma once

#include "Sdk/Facade/TavrinSubscribeToMemberStreamOptions.h"

#include "Sdk/Express/SubscribeToMemberStreamOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Holds the core's options for the wrappers, factories and builders that read them.
class TavrinSubscribeToMemberStreamOptionsWrapper final : public TavrinSubscribeToMemberStreamOptions {
public:
    // Throws TavrinException "subscribeToMemberStreamOptions cannot be null" for an empty pointer.
    explicit TavrinSubscribeToMemberStreamOptionsWrapper(
        const std::shared_ptr<const express::SubscribeToMemberStreamOptions>& subscribeToMemberStreamOptions);

    const std::shared_ptr<const express::SubscribeToMemberStreamOptions>& subscribeToMemberStreamOptions() const {
        return wrappedSubscribeToMemberStreamOptions_;
    }

private:
    const std::shared_ptr<const express::SubscribeToMemberStreamOptions> wrappedSubscribeToMemberStreamOptions_;
};

}  // namespace facade
}  // namespace tavrin
