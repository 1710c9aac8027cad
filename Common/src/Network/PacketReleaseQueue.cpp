#include "Network/PacketReleaseQueue.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace network {

PacketReleaseQueue::Ticket PacketReleaseQueue::Add(const std::shared_ptr<IDispatchablePacket>& packet) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(Entry{packet, false});
    return nextTicket_++;
}

void PacketReleaseQueue::Release(Ticket ticket) {
    std::unique_lock<std::mutex> lock(mutex_);
    Entry* entry = Find(ticket);
    TAVRIN_CHECK(entry != nullptr && !entry->released, "Packet [" << ticket << "] is not waiting to leave");
    entry->released = true;
    DispatchReleasedHead(lock);
}

void PacketReleaseQueue::Discard(Ticket ticket) {
    std::shared_ptr<IDispatchablePacket> discarded;
    std::unique_lock<std::mutex> lock(mutex_);
    Entry* entry = Find(ticket);
    if (entry == nullptr || entry->released) {
        // Released before the failure that discards it: it leaves or has left in its turn.
        return;
    }
    entry->released = true;
    discarded = std::move(entry->packet);
    DispatchReleasedHead(lock);
}

size_t PacketReleaseQueue::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

PacketReleaseQueue::Entry* PacketReleaseQueue::Find(Ticket ticket) {
    const Ticket head = nextTicket_ - entries_.size();
    if (ticket < head || ticket >= nextTicket_) {
        return nullptr;
    }
    return &entries_[static_cast<size_t>(ticket - head)];
}

void PacketReleaseQueue::DispatchReleasedHead(std::unique_lock<std::mutex>& lock) {
    if (dispatching_) {
        // The dispatching thread checks the head again before it stops.
        return;
    }
    dispatching_ = true;
    while (!entries_.empty() && entries_.front().released) {
        std::shared_ptr<IDispatchablePacket> packet = std::move(entries_.front().packet);
        entries_.pop_front();
        if (!packet) {
            continue;
        }
        lock.unlock();
        try {
            packet->Dispatch();
        } catch (...) {
            packet.reset();
            lock.lock();
            dispatching_ = false;
            throw;
        }
        packet.reset();
        lock.lock();
    }
    dispatching_ = false;
}

}  // namespace network
}  // namespace tavrin
