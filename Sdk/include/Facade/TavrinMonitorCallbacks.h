#pragma once

#include "Sdk/Facade/TavrinOptionalActionWrapper.h"
#include "Sdk/Facade/TavrinRequestStatus.h"
#include "Sdk/Facade/TavrinStreamEndedReason.h"
#include "Sdk/Facade/TavrinString.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace facade {

// The functions a stream monitor reports through (withMonitor of the publish and subscribe builders). They
// run on the thread the core monitors on; each report comes with a new action wrapper, null when the core
// offers none.
using TavrinMonitorSetupFailedCallback =
    std::function<void(TavrinRequestStatus status, const std::shared_ptr<TavrinOptionalActionWrapper>& action)>;
// The description is absent when the core's text is not UTF-8.
using TavrinMonitorStreamEndedCallback =
    std::function<void(TavrinStreamEndedReason reason, const TavrinString& description,
                       const std::shared_ptr<TavrinOptionalActionWrapper>& action)>;

}  // namespace facade
}  // namespace tavrin
