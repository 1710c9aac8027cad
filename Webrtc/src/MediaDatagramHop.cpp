#include "MediaDatagramHop.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/System/InputDropCounter.h"

#include <chrono>
#include <exception>
#include <utility>

namespace tavrin {
namespace webrtc {

using namespace std::chrono_literals;

namespace {

system::InputDropCounter hopFullDrops("media-hop-full");

}  // namespace

MediaDatagramHop::MediaDatagramHop(const std::shared_ptr<IRtpMessageHandlerManager>& rtpManager,
                                   const std::shared_ptr<IRtcpMessageHandlerManager>& rtcpManager,
                                   const std::shared_ptr<logging::Logger>& logger)
    : rtpManager_(rtpManager), rtcpManager_(rtcpManager), logger_(logger) {
    pending_.reserve(64);
    draining_.reserve(64);
}

bool MediaDatagramHop::TryHandOver(threading::IDispatcher& dispatcher, ProtocolType type, memory::Buffer2&& packet,
                                   const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses) {
    const bool inline_ = dispatcher.RunningInThisThread();
    bool schedule = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_.size() >= kCapacity) {
            hopFullDrops.CountOnly();
            TAVRIN_LOG_THROTTLED(logger_, Warn, 2s) << "Dropping [" << type << "] packet over [" << *addresses << "]: ["
                                                    << kCapacity << "] packets are waiting for the socket's dispatcher";
            return false;
        }
        pending_.push_back(Datagram{type, std::move(packet), socket, addresses});
        if (!inline_ && !drainScheduled_) {
            drainScheduled_ = true;
            schedule = true;
        }
    }
    if (inline_) {
        Drain();
    } else if (schedule) {
        try {
            Schedule(dispatcher);
        } catch (const std::exception& e) {
            // A dispatcher that refuses work must not leave the queue waiting for a drain that never comes.
            // Nothing else was waiting (no drain was due), so the refused datagram is the only one.
            {
                std::lock_guard<std::mutex> lock(mutex_);
                drainScheduled_ = false;
                pending_.clear();
            }
            TAVRIN_LOG_THROTTLED(logger_, Error, 2s) << "The socket's dispatcher refused the hop [" << e.what() << "]";
            return false;
        }
    }
    return true;
}

void MediaDatagramHop::Schedule(threading::IDispatcher& dispatcher) {
    dispatcher.Post([self = shared_from_this()] { self->Drain(); },
                    "bool tavrin::webrtc::WebrtcUdpSocketMessageHandler::TryHandleRtpMessage(const "
                    "memory::Buffer2View<uint8_t *> &, const std::shared_ptr<network::ISocketReaderWriter> &, "
                    "const std::shared_ptr<network::SenderReceiverSocketAddressPair> &) const");
}

size_t MediaDatagramHop::GetQueuedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

void MediaDatagramHop::Drain() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pending_.swap(draining_);
            drainScheduled_ = false;
        }
        if (draining_.empty()) {
            return;
        }
        for (Datagram& datagram : draining_) {
            Handle(datagram);
        }
        // Keeps the storage for the next burst.
        draining_.clear();
    }
}

void MediaDatagramHop::Handle(Datagram& datagram) const {
    try {
        if (datagram.type == ProtocolType::Rtp) {
            rtpManager_->HandleMessage(memory::Buffer2View<uint8_t*>(datagram.packet), datagram.socket,
                                       datagram.addresses);
        } else {
            rtcpManager_->HandleMessage(memory::Buffer2View<const uint8_t*>(datagram.packet), datagram.addresses);
        }
    } catch (const std::exception& e) {
        TAVRIN_LOG_THROTTLED(logger_, Error, 2s) << "Handling [" << datagram.type << "] packet over ["
                                                 << *datagram.addresses << "] failed [" << e.what() << "]";
    }
}

}  // namespace webrtc
}  // namespace tavrin
