#pragma once

#include "Sdk/Facade/TavrinSubscribeOptions.h"

#include "Sdk/Express/SubscribeOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Holds the core's options for the wrappers, factories and builders that read them.
class TavrinSubscribeOptionsWrapper final : public TavrinSubscribeOptions {
public:
    // Throws TavrinException "subscribeOptions cannot be null" for an empty pointer.
    explicit TavrinSubscribeOptionsWrapper(const std::shared_ptr<const express::SubscribeOptions>& subscribeOptions);

    const std::shared_ptr<const express::SubscribeOptions>& subscribeOptions() const {
        return wrappedSubscribeOptions_;
    }

private:
    const std::shared_ptr<const express::SubscribeOptions> wrappedSubscribeOptions_;
};

}  // namespace facade
}  // namespace tavrin
