#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Threading/IDispatcher.h"
#include "Webrtc/IRtcpMessageHandlerManager.h"
#include "Webrtc/IRtpMessageHandlerManager.h"
#include "Webrtc/ProtocolType.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace webrtc {

// Carries the RTP and RTCP datagrams of one socket from its read thread to its own dispatcher, in the
// order read. Datagrams wait in a queue whose storage is kept, and one drain is scheduled whenever the
// queue stops being empty, so a burst of reads costs one hop and no allocation per datagram. On the
// dispatcher's own thread the queue is drained before the call returns. At most kCapacity datagrams
// wait; more are refused, so a stalled dispatcher cannot make the queue grow without bound.
class MediaDatagramHop : public std::enable_shared_from_this<MediaDatagramHop> {
public:
    static constexpr size_t kCapacity = 4096;

    MediaDatagramHop(const std::shared_ptr<IRtpMessageHandlerManager>& rtpManager,
                     const std::shared_ptr<IRtcpMessageHandlerManager>& rtcpManager,
                     const std::shared_ptr<logging::Logger>& logger);

    // False, with the datagram dropped, when the queue is full.
    bool TryHandOver(threading::IDispatcher& dispatcher, ProtocolType type, memory::Buffer2&& packet,
                     const std::shared_ptr<network::ISocketReaderWriter>& socket,
                     const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses);

    size_t GetQueuedCount() const;

private:
    struct Datagram {
        ProtocolType type;
        memory::Buffer2 packet;
        std::shared_ptr<network::ISocketReaderWriter> socket;
        std::shared_ptr<network::SenderReceiverSocketAddressPair> addresses;
    };

    void Schedule(threading::IDispatcher& dispatcher);
    // On the dispatcher: hands every queued datagram to its manager.
    void Drain();
    void Handle(Datagram& datagram) const;

    const std::shared_ptr<IRtpMessageHandlerManager> rtpManager_;
    const std::shared_ptr<IRtcpMessageHandlerManager> rtcpManager_;
    const std::shared_ptr<logging::Logger> logger_;

    mutable std::mutex mutex_;
    std::vector<Datagram> pending_;
    bool drainScheduled_ = false;
    // Touched only by Drain, which runs on the serial dispatcher.
    std::vector<Datagram> draining_;
};

}  // namespace webrtc
}  // namespace tavrin
