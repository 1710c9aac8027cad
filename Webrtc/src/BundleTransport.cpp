#include "Webrtc/BundleTransport.h"

#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpGroupAttributeValue.h"

#include <unordered_set>

namespace tavrin {
namespace webrtc {

namespace sdp = protocol::sdp;

namespace {

constexpr char kBundleSemantics[] = "BUNDLE";

// The socket ids of our section with the mid; empty when no section has it.
std::unordered_set<network::SocketId> SocketIdsOf(const sdp::SdpMediaAndSocketsCollection& local,
                                                  const std::string& mid) {
    std::unordered_set<network::SocketId> ids;
    for (const auto& entry : local.mediaAndSockets) {
        std::string entryMid;
        if (entry.container == nullptr || !sdp::SdpAccessHelper::TryGetMid(entry.container->media, &entryMid) ||
            entryMid != mid) {
            continue;
        }
        for (const auto& socket : entry.sockets) {
            ids.insert(socket->GetSocketId());
        }
        break;
    }
    return ids;
}

}  // namespace

std::set<std::string> BundleTransport::BundledAwayMids(const std::shared_ptr<sdp::Sdp>& remote,
                                                       const sdp::SdpMediaAndSocketsCollection& local) {
    std::set<std::string> mids;
    if (remote == nullptr) {
        return mids;
    }
    sdp::SdpAccessHelper::VisitAttributeValues<sdp::SdpGroupAttributeValue>(
        remote, sdp::SdpAttributeValueType::kGroup, [&](const std::shared_ptr<sdp::SdpGroupAttributeValue>& group) {
            const auto& content = group->GetContent();
            if (content.Semantic != kBundleSemantics || content.Tags.size() < 2) {
                return;
            }
            const auto tagged = SocketIdsOf(local, content.Tags.front());
            if (tagged.empty()) {
                return;
            }
            for (auto tag = content.Tags.begin() + 1; tag != content.Tags.end(); ++tag) {
                if (SocketIdsOf(local, *tag) == tagged) {
                    mids.insert(*tag);
                }
            }
        });
    return mids;
}

}  // namespace webrtc
}  // namespace tavrin
