#pragma once

#include "Sdk/Facade/TavrinKovraExpressOptions.h"

#include "Sdk/Express/KovraExpressOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Holds the core's options for the wrappers, factories and builders that read them.
class TavrinKovraExpressOptionsWrapper final : public TavrinKovraExpressOptions {
public:
    // Throws TavrinException "kovraExpressOptions cannot be null" for an empty pointer.
    explicit TavrinKovraExpressOptionsWrapper(
        const std::shared_ptr<const express::KovraExpressOptions>& kovraExpressOptions);

    const std::shared_ptr<const express::KovraExpressOptions>& kovraExpressOptions() const {
        return wrappedKovraExpressOptions_;
    }

private:
    const std::shared_ptr<const express::KovraExpressOptions> wrappedKovraExpressOptions_;
};

}  // namespace facade
}  // namespace tavrin
