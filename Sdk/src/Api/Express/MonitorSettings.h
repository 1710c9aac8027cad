#pragma once

#include "Api/Express/MonitorOptions.h"

#include "Common/System/Checks.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// What the options builders' WithMonitor writes into their values: the monitor options when they are
// of this SDK's type, and each callback given, or none for an empty one.
class MonitorSettings final {
public:
    template <typename Values, typename SetupFailedCallback, typename StreamEndedCallback>
    static void Apply(Values* values, const SetupFailedCallback& setupFailedCallback,
                      const StreamEndedCallback& streamEndedCallback,
                      const std::shared_ptr<const tavrin::express::MonitorOptions>& monitorOptions) {
        if (monitorOptions) {
            auto own = std::dynamic_pointer_cast<const MonitorOptions>(monitorOptions);
            if (own) {
                values->MonitorOptions = std::move(own);
            } else {
                TAVRIN_DEBUG_ASSERT(false, "MonitorOptions are of wrong type");
            }
        }
        values->SetupFailedCallback =
            setupFailedCallback ? boost::make_optional(setupFailedCallback) : boost::optional<SetupFailedCallback>();
        values->StreamEndedCallback =
            streamEndedCallback ? boost::make_optional(streamEndedCallback) : boost::optional<StreamEndedCallback>();
    }
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
