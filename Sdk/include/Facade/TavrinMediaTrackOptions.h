#pragma once

#include "Sdk/Facade/Kovra/TavrinDeviceConstraint.h"
#include "Sdk/Facade/TavrinDeviceCapability.h"

#include <map>
#include <memory>
#include <vector>

namespace tavrin {
namespace facade {

// What the application wants of one track: whether it is wanted and, per capability, its constraints.
class TavrinMediaTrackOptions {
public:
    using CapabilityConstraints =
        std::map<TavrinDeviceCapability, std::vector<std::shared_ptr<facade::kovra::TavrinDeviceConstraint>>>;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Filled by the application.
    CapabilityConstraints& capabilityConstraints() { return capabilityConstraints_; }
    const CapabilityConstraints& capabilityConstraints() const { return capabilityConstraints_; }

private:
    bool enabled_ = true;
    CapabilityConstraints capabilityConstraints_;
};

}  // namespace facade
}  // namespace tavrin
