#pragma once

#include "Sdk/Facade/TavrinChannelExpressOptions.h"
#include "Sdk/Facade/TavrinRoomExpressOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Configures a Channel Express object; serves one build. Every setter returns this builder.
class TavrinChannelExpressOptionsBuilder {
public:
    virtual ~TavrinChannelExpressOptionsBuilder() = default;

    // Throws TavrinInvalidArgumentException for absent options.
    virtual std::shared_ptr<TavrinChannelExpressOptionsBuilder> withRoomExpressOptions(
        const std::shared_ptr<TavrinRoomExpressOptions>& options) = 0;
    // Throws TavrinException without Room Express options.
    virtual std::shared_ptr<TavrinChannelExpressOptions> buildChannelExpressOptions() = 0;
};

}  // namespace facade
}  // namespace tavrin
