#pragma once

#include "Sdk/Express/KovraExpress.h"
#include "Sdk/Express/KovraExpressOptions.h"
#include "Sdk/Express/PublishOptionsBuilder.h"
#include "Sdk/Express/SubscribeOptions.h"
#include "Sdk/Express/SubscribeOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace express {

// Makes session Express objects and hands out the option builders of their calls.
class KovraExpressFactory {
public:
    // Everything the object runs on: the SDK context, the session (the given one, or a new one for the
    // chosen URI), the admin client, the authentication service and the stream monitors. Throws
    // TavrinException for options that are not the SDK's own; when no admin client can be made, reports
    // 500 "Unable to create AdminApi" to the options' unrecoverable-error callback and returns null, or,
    // without one, throws.
    static std::shared_ptr<KovraExpress> CreateKovraExpressWithOptionalKovraInstance(
        const std::shared_ptr<const KovraExpressOptions>& options, const std::shared_ptr<kovra::Kovra>& kovra);
    static std::shared_ptr<PublishOptionsBuilder> CreatePublishOptionsBuilder();
    static std::shared_ptr<SubscribeOptionsBuilder> CreateSubscribeOptionsBuilder();
    // Starts from the given options; throws TavrinException unless they are the SDK's own.
    static std::shared_ptr<SubscribeOptionsBuilder> CreateSubscribeOptionsBuilder(
        const std::shared_ptr<const SubscribeOptions>& initialOptions);
};

}  // namespace express
}  // namespace tavrin
