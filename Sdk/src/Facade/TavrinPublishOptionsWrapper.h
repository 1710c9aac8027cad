#pragma once

#include "Sdk/Facade/TavrinPublishOptions.h"

#include "Sdk/Express/PublishOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Holds the core's options for the wrappers, factories and builders that read them.
class TavrinPublishOptionsWrapper final : public TavrinPublishOptions {
public:
    // Throws TavrinException "publishOptions cannot be null" for an empty pointer.
    explicit TavrinPublishOptionsWrapper(const std::shared_ptr<const express::PublishOptions>& publishOptions);

    const std::shared_ptr<const express::PublishOptions>& publishOptions() const { return wrappedPublishOptions_; }

private:
    const std::shared_ptr<const express::PublishOptions> wrappedPublishOptions_;
};

}  // namespace facade
}  // namespace tavrin
