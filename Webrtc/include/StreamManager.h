#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/StreamFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Creates streams and keeps the live origins findable by identifier. The table holds origins weakly;
// an origin leaves it by itself when it is closed or destroyed. Owned by a shared pointer.
class StreamManager : public IStreamManager, public std::enable_shared_from_this<StreamManager> {
public:
    static constexpr uint32_t kBucketCount = 19;

    StreamManager(const std::shared_ptr<const StreamFactory>& streamFactory,
                  const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    std::shared_ptr<IStreamOrigin> CreateStream(const std::shared_ptr<protocol::sdp::Sdp>& sdp) override;
    // An origin whose identifier is taken already is refused and stays unfindable.
    void InsertStream(const std::shared_ptr<IStreamOrigin>& origin) override;
    std::shared_ptr<IStreamSubscription> SubscribeToStream(const std::shared_ptr<IStream>& stream) const override;
    bool TryGetStream(const protocol::rtp::StreamIdentifier& identifier,
                      std::shared_ptr<IStreamOrigin>* origin) const override;
    // Removes the identifier's entry.
    void RemoveIStream(const protocol::rtp::StreamIdentifier& identifier);

private:
    // Removes the identifier's entry only while it still names that origin.
    void RemoveIStream(const protocol::rtp::StreamIdentifier& identifier, const std::weak_ptr<IStreamOrigin>& origin);

    const std::shared_ptr<const StreamFactory> streamFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    container::ThreadsafeLookupTable<protocol::rtp::StreamIdentifier, std::weak_ptr<IStreamOrigin>> origins_;
};

}  // namespace webrtc
}  // namespace tavrin
