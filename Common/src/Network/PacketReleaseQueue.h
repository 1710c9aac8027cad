#pragma once

#include "Common/Network/IDispatchablePacket.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace tavrin {
namespace network {

// Lets packets leave in the order they were added: a packet that is released waits until every
// packet added before it has left (or been discarded). Packets are dispatched outside the lock, one
// at a time, by whichever thread finds the head released; a thread that finds another one already
// dispatching leaves its packets to it. Thread safe.
class PacketReleaseQueue {
public:
    using Ticket = uint64_t;

    // Takes the packet's place in the order.
    Ticket Add(const std::shared_ptr<IDispatchablePacket>& packet);
    // The packet may leave once those before it have; dispatches what has become free.
    void Release(Ticket ticket);
    // The packet will never leave; those after it no longer wait for it. Nothing when it was
    // already released.
    void Discard(Ticket ticket);
    // Packets added and not yet dispatched or discarded.
    size_t Size() const;

private:
    struct Entry {
        std::shared_ptr<IDispatchablePacket> packet;
        bool released = false;
    };

    // The entry of a packet still waiting, or null. Under the lock.
    Entry* Find(Ticket ticket);
    void DispatchReleasedHead(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
    // The ticket the next packet gets; the head's ticket is this less the number of entries.
    Ticket nextTicket_ = 0;
    bool dispatching_ = false;
};

}  // namespace network
}  // namespace tavrin
