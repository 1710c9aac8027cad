#include "Api/Express/WildcardStreamTokenHelper.h"

#include "Api/Express/KovraStreamUri.h"
#include "Api/Kovra/StreamCapabilitiesHelper.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

boost::optional<std::string> WildcardStreamTokenHelper::TrySelectToken(const std::vector<std::string>& capabilities,
                                                                       const KovraStreamUri& streamUri) {
    using api::kovra::KnownStreamCapability;
    using api::kovra::StreamCapabilitiesHelper;
    if (capabilities.size() > 1) {
        return boost::none;
    }
    KovraStreamUriParameter key = KovraStreamUriParameter::kStreamToken;
    if (capabilities.size() == 1) {
        struct Choice {
            KnownStreamCapability capability;
            KovraStreamUriParameter key;
        };
        static constexpr Choice kChoices[] = {
            {KnownStreamCapability::RealTime, KovraStreamUriParameter::kStreamToken},
            {KnownStreamCapability::DrmOpenAccess, KovraStreamUriParameter::kStreamTokenForLiveStreamWithDrmOpenAccess},
            {KnownStreamCapability::DrmHollywood, KovraStreamUriParameter::kStreamTokenForLiveStreamWithDrmHollywood},
            {KnownStreamCapability::Streaming, KovraStreamUriParameter::kStreamTokenForLiveStream},
            {KnownStreamCapability::Broadcast, KovraStreamUriParameter::kStreamTokenForBroadcastStream},
        };
        const Choice* chosen = nullptr;
        for (const Choice& choice : kChoices) {
            if (StreamCapabilitiesHelper::ContainsCapability(capabilities, choice.capability)) {
                chosen = &choice;
                break;
            }
        }
        if (chosen == nullptr) {
            return boost::none;
        }
        key = chosen->key;
    }
    return streamUri.TryGetParameter(key);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
