#pragma once

#include "Sdk/Express/PublishOptionsBuilder.h"
#include "Sdk/Express/SubscribeOptions.h"
#include "Sdk/Express/SubscribeOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace express {

// Hands out the option builders of the session Express object.
class KovraExpressFactory {
public:
    static std::shared_ptr<PublishOptionsBuilder> CreatePublishOptionsBuilder();
    static std::shared_ptr<SubscribeOptionsBuilder> CreateSubscribeOptionsBuilder();
    // Starts from the given options; throws TavrinException unless they are the SDK's own.
    static std::shared_ptr<SubscribeOptionsBuilder> CreateSubscribeOptionsBuilder(
        const std::shared_ptr<const SubscribeOptions>& initialOptions);
};

}  // namespace express
}  // namespace tavrin
