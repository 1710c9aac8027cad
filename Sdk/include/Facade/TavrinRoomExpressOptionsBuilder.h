#pragma once

#include "Sdk/Facade/TavrinKovraExpressOptions.h"
#include "Sdk/Facade/TavrinRoomExpressOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Configures a Room Express object. Every setter returns this builder.
class TavrinRoomExpressOptionsBuilder {
public:
    virtual ~TavrinRoomExpressOptionsBuilder() = default;

    // Throws TavrinInvalidArgumentException for absent options.
    virtual std::shared_ptr<TavrinRoomExpressOptionsBuilder> withKovraExpressOptions(
        const std::shared_ptr<TavrinKovraExpressOptions>& options) = 0;
    virtual std::shared_ptr<TavrinRoomExpressOptions> buildRoomExpressOptions() = 0;
};

}  // namespace facade
}  // namespace tavrin
