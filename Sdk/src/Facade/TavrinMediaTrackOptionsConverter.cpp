#include "Sdk/Facade/TavrinMediaTrackOptionsConverter.h"

#include "Sdk/Facade/TavrinDeviceCapabilityConverter.h"
#include "Sdk/Facade/TavrinLogger.h"

#include "Common/Logging/LogStatement.h"

#include <vector>

namespace tavrin {
namespace facade {

tavrin::kovra::MediaTrackOptions TavrinMediaTrackOptionsConverter::fromObjC(
    const std::shared_ptr<TavrinMediaTrackOptions>& options) {
    tavrin::kovra::MediaTrackOptions result;
    if (!options) {
        result.enabled = false;
        return result;
    }
    result.enabled = options->enabled();
    for (const auto& entry : options->capabilityConstraints()) {
        const tavrin::kovra::DeviceCapability capability = TavrinDeviceCapabilityConverter::fromObjCEnum(entry.first);
        std::vector<tavrin::kovra::DeviceConstraint> constraints;
        constraints.reserve(entry.second.size());
        for (const auto& constraint : entry.second) {
            if (!constraint) {
                TAVRIN_LOG(TavrinLogger::getLogger(), Warn)
                    << "TavrinMediaTrackOptionsConverter::fromObjC: Ignoring an absent constraint of capability ["
                    << capability << "]";
                continue;
            }
            constraints.push_back(constraint->nativeDeviceConstraint());
        }
        result.capabilityConstraints.emplace(capability, std::move(constraints));
    }
    return result;
}

tavrin::kovra::UserMediaOptions TavrinMediaTrackOptionsConverter::fromObjCUserMediaOptions(
    const TavrinUserMediaOptions& options) {
    tavrin::kovra::UserMediaOptions result;
    result.audio = fromObjC(options.audio());
    result.video = fromObjC(options.video());
    return result;
}

}  // namespace facade
}  // namespace tavrin
