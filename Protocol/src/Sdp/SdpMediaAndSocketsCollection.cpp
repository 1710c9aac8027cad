#include "Protocol/Sdp/SdpMediaAndSocketsCollection.h"

#include "Common/System/Checks.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

void RemoveAll(std::vector<std::shared_ptr<SdpMediaContainer>>* containers,
               const std::shared_ptr<SdpMediaContainer>& container) {
    containers->erase(std::remove(containers->begin(), containers->end(), container), containers->end());
}

}  // namespace

void SdpMediaAndSocketsCollection::Add(const std::shared_ptr<SdpMedia>& media,
                                       const std::vector<std::shared_ptr<network::ISocketReaderWriter>>& sockets) {
    mediaAndSockets.emplace_back(media, sockets);
    const std::shared_ptr<SdpMediaContainer>& container = mediaAndSockets.back().container;
    for (const auto& socket : sockets) {
        containersBySocket[socket].push_back(container);
        containersBySocketId[socket->GetSocketId()].push_back(container);
    }
}

void SdpMediaAndSocketsCollection::Add(const std::shared_ptr<SdpMedia>& media,
                                       const std::shared_ptr<network::ISocketReaderWriter>& socket) {
    Add(media, std::vector<std::shared_ptr<network::ISocketReaderWriter>>{socket});
}

void SdpMediaAndSocketsCollection::Remove(std::size_t index) {
    TAVRIN_CHECK(index < mediaAndSockets.size(),
                 "Media section index [" << index << "] is not below the [" << mediaAndSockets.size() << "] entries");
    const std::shared_ptr<SdpMediaContainer> container = mediaAndSockets[index].container;
    for (auto entry = containersBySocket.begin(); entry != containersBySocket.end();) {
        RemoveAll(&entry->second, container);
        if (!entry->second.empty()) {
            ++entry;
            continue;
        }
        if (entry->first) {
            containersBySocketId.erase(entry->first->GetSocketId());
        }
        entry = containersBySocket.erase(entry);
    }
    for (auto entry = containersBySocketId.begin(); entry != containersBySocketId.end();) {
        RemoveAll(&entry->second, container);
        entry = entry->second.empty() ? containersBySocketId.erase(entry) : std::next(entry);
    }
    mediaAndSockets.erase(mediaAndSockets.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
