#include "Webrtc/StreamManager.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace webrtc {

namespace {

bool SameOwner(const std::weak_ptr<IStreamOrigin>& a, const std::weak_ptr<IStreamOrigin>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

StreamManager::StreamManager(const std::shared_ptr<const StreamFactory>& streamFactory,
                             const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : streamFactory_(streamFactory), disposableFactory_(disposableFactory), origins_(kBucketCount) {}

std::shared_ptr<IStreamOrigin> StreamManager::CreateStream(const std::shared_ptr<protocol::sdp::Sdp>& sdp) {
    auto origin = streamFactory_->CreateStreamOrigin(sdp);
    InsertStream(origin);
    return origin;
}

void StreamManager::InsertStream(const std::shared_ptr<IStreamOrigin>& origin) {
    const protocol::rtp::StreamIdentifier id = origin->GetStreamId();
    const std::weak_ptr<IStreamOrigin> weakOrigin = origin;
    if (!origins_.Insert(id, weakOrigin)) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Unable to insert a stream origin with id [" << id << "] into the stream origin table");
        // The refused origin has no entry of its own, so its end must leave the holder's entry alone.
        return;
    }
    const auto self = shared_from_this();
    origin->AddDisposable(
        disposableFactory_->CreateAnyDisposable([self, id, weakOrigin] { self->RemoveIStream(id, weakOrigin); }));
}

std::shared_ptr<IStreamSubscription> StreamManager::SubscribeToStream(const std::shared_ptr<IStream>& stream) const {
    return streamFactory_->CreateStreamSubscription(stream);
}

bool StreamManager::TryGetStream(const protocol::rtp::StreamIdentifier& identifier,
                                 std::shared_ptr<IStreamOrigin>* origin) const {
    std::weak_ptr<IStreamOrigin> entry;
    if (!origins_.TryValueFor(identifier, &entry)) {
        return false;
    }
    *origin = entry.lock();
    if (!*origin) {
        TAVRIN_DEBUG_ASSERT(false, "An expired StreamOrigin with stream id ["
                                       << identifier << "] is still stored in the StreamManager");
        return false;
    }
    return true;
}

void StreamManager::RemoveIStream(const protocol::rtp::StreamIdentifier& identifier) {
    if (!origins_.RemoveMapping(identifier)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to remove stream with id [" << identifier << "] from StreamManager");
    }
}

void StreamManager::RemoveIStream(const protocol::rtp::StreamIdentifier& identifier,
                                  const std::weak_ptr<IStreamOrigin>& origin) {
    const bool removed = origins_.RemoveMappingIf(
        identifier, [&origin](std::weak_ptr<IStreamOrigin>* entry) { return SameOwner(*entry, origin); });
    TAVRIN_DEBUG_ASSERT(removed, "Unable to remove stream with id [" << identifier << "] from StreamManager");
}

}  // namespace webrtc
}  // namespace tavrin
