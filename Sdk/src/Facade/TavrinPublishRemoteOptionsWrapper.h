#pragma once

#include "Sdk/Facade/TavrinPublishRemoteOptions.h"

#include "Sdk/Express/PublishRemoteOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Holds the core's options for the wrappers, factories and builders that read them.
class TavrinPublishRemoteOptionsWrapper final : public TavrinPublishRemoteOptions {
public:
    // Throws TavrinException "publishRemoteOptions cannot be null" for an empty pointer.
    explicit TavrinPublishRemoteOptionsWrapper(
        const std::shared_ptr<const express::PublishRemoteOptions>& publishRemoteOptions);

    const std::shared_ptr<const express::PublishRemoteOptions>& publishRemoteOptions() const {
        return wrappedPublishRemoteOptions_;
    }

private:
    const std::shared_ptr<const express::PublishRemoteOptions> wrappedPublishRemoteOptions_;
};

}  // namespace facade
}  // namespace tavrin
