/*
 * Stands in for the network, the event loop and the packet consumers, so tests of the shared UDP
 * code run without real sockets and at a pace they set. A test raises an event on FakeSocket,
 * which passes it to the listener registered for it. Work given to the socket goes to its
 * ManualDispatcher, where it normally waits for RunAll. The recording handlers copy the bytes that
 * reach them for later comparison. MakeBuffer and BytesOf convert between plain byte vectors and
 * the buffer types on the way in and out.
 */
#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferFragment.h"
#include "Common/Network/Endpoint.h"
#include "Common/Network/IIpAddressFilter.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/ISocketMessageHandler.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Network/SocketId.h"
#include "Protocol/Dtls/IDtlsMessageHandlerManager.h"
#include "Webrtc/IRtcpMessageHandlerManager.h"
#include "Webrtc/IRtpMessageHandlerManager.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/udp.hpp>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {

using Bytes = std::vector<uint8_t>;

// Copies the bytes into a block of its own, so the buffer does not depend on the vector
// afterwards. Empty input still gets a real block: capacity 1, size 0. Three bytes give capacity
// 3, size 3.
inline memory::Buffer2 MakeBuffer(const Bytes& bytes) {
    const size_t capacity = std::max<size_t>(bytes.size(), 1);
    // The array deleter is needed because the pointer type is plain uint8_t: the default deleter
    // would call delete on memory that came from new[].
    std::shared_ptr<uint8_t> block(new uint8_t[capacity], std::default_delete<uint8_t[]>());
    std::copy(bytes.begin(), bytes.end(), block.get());
    return memory::Buffer2(memory::BufferFragment(block, capacity, bytes.size(), 0));
}

// Joins the fragments of a view in order, so a packet split into 4 and 8 bytes comes back as one
// vector of 12. The walk ends at a fragment of size 0 or at the last one; HasNext is asked before
// GetNext so the iterator does not step past the end.
inline Bytes BytesOf(const memory::Buffer2View<const uint8_t*>& view) {
    Bytes bytes;
    for (auto it = view.GetFragmentIterator(); it.GetFragmentInfo().size != 0;) {
        const auto info = it.GetFragmentInfo();
        bytes.insert(bytes.end(), info.data, info.data + info.size);
        if (!it.HasNext()) {
            break;
        }
        it = it.GetNext();
    }
    return bytes;
}

inline Bytes BytesOf(const memory::Buffer2& buffer) {
    return BytesOf(memory::Buffer2View<const uint8_t*>(buffer));
}

// The address must be a numeric literal: make_address does no name lookup and throws on text it
// cannot parse.
inline std::shared_ptr<network::IEndpoint> UdpEndpoint(const std::string& address, uint16_t port) {
    return std::make_shared<network::Endpoint>(
        boost::asio::ip::udp::endpoint(boost::asio::ip::make_address(address), port));
}

// Describes an incoming packet, with the remote endpoint first and the local one second. The
// default local port of 5000 and the fixed local address agree with a FakeSocket built with its
// default port; for another port pass localPort as well.
inline std::shared_ptr<network::SenderReceiverSocketAddressPair> Pair(uint16_t remotePort,
                                                                      const std::string& remote = "192.0.2.1",
                                                                      uint16_t localPort = 5000) {
    return std::make_shared<network::SenderReceiverSocketAddressPair>(UdpEndpoint(remote, remotePort),
                                                                      UdpEndpoint("192.0.2.100", localPort));
}

// A serial dispatcher driven by the test: Post queues, Dispatch runs at once only while the test
// says the caller is on the dispatcher, RunAll runs what is queued.
class ManualDispatcher : public threading::IDispatcher {
public:
    void Print(std::ostream* stream) const override { *stream << "ManualDispatcher"; }
    void Dispatch(std::function<void()>&& work, const char* description) override {
        // Work run inline here is neither queued nor added to descriptions, and the refusing flag
        // does not affect it.
        if (RunningInThisThread()) {
            work();
            return;
        }
        Post(std::move(work), description);
    }
    void Post(std::function<void()>&& work, const char* description) override {
        // Lets a test act out a dispatcher that takes no more work. The throw comes before the
        // queue is touched, so refused work leaves no trace in Queued or descriptions.
        if (refusing) {
            throw std::runtime_error("dispatcher full");
        }
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(work));
        // The list is a history: RunAll takes work off the queue but leaves the descriptions. It
        // stores the bare pointer, so the text must outlive the dispatcher's use of it, as a
        // string literal does.
        descriptions.push_back(description);
    }
    bool RunningInThisThread() const override {
        // True in two cases: the test has set onDispatcher, which counts for whichever thread
        // asks, or RunAll is executing work on the calling thread. In the second case a nested
        // Dispatch runs inline instead of queuing.
        return onDispatcher || (running_ && runner_ == std::this_thread::get_id());
    }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }

    // Runs work until the queue is empty and returns how many items ran. Work posted by a running
    // item is picked up in the same call: one item that posts another gives 2. Items that keep
    // posting themselves would therefore never let it return.
    size_t RunAll() {
        size_t count = 0;
        for (;;) {
            std::function<void()> work;
            {
                // The lock covers taking the item and is released before the item runs. The mutex
                // is not recursive, so a Post from inside the work would otherwise deadlock.
                std::lock_guard<std::mutex> lock(mutex_);
                if (queue_.empty()) {
                    return count;
                }
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            // The thread id is stored before running_ is raised. The other way round, a thread
            // that ran work earlier could briefly see running_ set with its own old id and take
            // itself for the dispatcher.
            runner_ = std::this_thread::get_id();
            running_ = true;
            work();
            running_ = false;
            ++count;
        }
    }
    size_t Queued() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.size();
    }

    std::atomic<bool> onDispatcher{false};
    std::atomic<bool> refusing{false};
    std::vector<const char*> descriptions;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    std::atomic<bool> running_{false};
    std::atomic<std::thread::id> runner_{};
};

class FakeIpAddressFilter : public network::IIpAddressFilter {
public:
    bool IsIpAddressAllowed(const std::shared_ptr<network::IpAddress>& address) const override {
        // With nothing set in rejected, every address passes. The comparison is on text, so
        // rejected must be spelled as ToString prints the address.
        return !rejected || address->ToString() != *rejected;
    }
    std::optional<std::string> rejected;
};

// Records what reached it, optionally answering false or throwing.
class RecordingStunHandler : public network::ISocketMessageHandler {
public:
    bool TryHandleRead(const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&& data,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) override {
        // Throwing comes before recording, so a failed call adds nothing. An answer of false, in
        // contrast, still records the packet and its pair.
        if (throwing) {
            throw std::runtime_error("stun manager failed");
        }
        packets.push_back(BytesOf(data));
        pairs.push_back(pair);
        return answer;
    }
    bool answer = true;
    bool throwing = false;
    std::vector<Bytes> packets;
    std::vector<std::shared_ptr<network::SenderReceiverSocketAddressPair>> pairs;
};

// Records the bytes and counts the CloseResponseMonitors calls; Initialize does nothing, so null
// arguments are fine. There is no lock, so calls must come from one thread at a time.
class RecordingDtlsManager : public protocol::dtls::IDtlsMessageHandlerManager {
public:
    void Initialize(bool, const std::shared_ptr<const protocol::dtls::IDtlsMediaDescription>&) override {}
    bool TryHandleMessage(const memory::Buffer2View<const uint8_t*>& message,
                          const std::shared_ptr<network::ISocketReaderWriter>&,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        packets.push_back(BytesOf(message));
        return answer;
    }
    void CloseResponseMonitors() override { ++closes; }
    bool answer = true;
    std::vector<Bytes> packets;
    int closes = 0;
};

// The packet list is guarded by a mutex, so packets may come in from several threads. With
// throwing set the call fails before it records anything.
class RecordingRtpManager : public IRtpMessageHandlerManager {
public:
    void HandleMessage(const memory::Buffer2View<uint8_t*>& packet,
                       const std::shared_ptr<network::ISocketReaderWriter>&,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        if (throwing) {
            throw std::runtime_error("rtp manager failed");
        }
        std::lock_guard<std::mutex> lock(mutex);
        // BytesOf takes a read-only view, so the writable one is converted first.
        packets.push_back(BytesOf(memory::Buffer2View<const uint8_t*>(packet)));
    }
    bool throwing = false;
    std::mutex mutex;
    std::vector<Bytes> packets;
};

class RecordingRtcpManager : public IRtcpMessageHandlerManager {
public:
    void HandleMessage(const memory::Buffer2View<const uint8_t*>& packet,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        std::lock_guard<std::mutex> lock(mutex);
        packets.push_back(BytesOf(packet));
    }
    std::mutex mutex;
    std::vector<Bytes> packets;
};

// A socket without a network: the test raises its events and sees its calls.
class FakeSocket : public network::ISocket, public std::enable_shared_from_this<FakeSocket> {
public:
    // The port goes into both the local endpoint and the socket id, so the two agree. Create the
    // socket through make_shared: the Trigger methods and StopReading use shared_from_this, which
    // throws when no shared_ptr owns the object.
    explicit FakeSocket(uint16_t port = 5000)
        : localEndpoint_(UdpEndpoint("192.0.2.100", port)),
          socketId_(network::ProtocolType::kUdp, network::Port(port)) {}

    void Print(std::ostream* stream) const override { *stream << "FakeSocket[" << socketId_ << "]"; }
    void Dispatch(std::function<void()>&& work, const char* description) override {
        dispatcher.Dispatch(std::move(work), description);
    }
    void Post(std::function<void()>&& work, const char* description) override {
        dispatcher.Post(std::move(work), description);
    }
    bool RunningInThisThread() const override { return dispatcher.RunningInThisThread(); }
    bool IsThreadSafe() const override { return true; }
    // Gives the dispatcher's address, the same id the dispatcher reports for itself, so code that
    // compares ids sees socket and dispatcher as one.
    const void* GetDispatcherId() const override { return &dispatcher; }
    const void* GetUnderlyingDispatcherId() const override { return &dispatcher; }
    std::shared_ptr<environment::IoService> GetIoService() const override { return nullptr; }
    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override { return localEndpoint_; }
    const network::SocketId& GetSocketId() const override { return socketId_; }
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>&) const override { return true; }
    // Records the bytes and drops the destination. The completion handler is not called, so code
    // that waits for a write to finish does not go on.
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>&,
                   const std::shared_ptr<network::IpAddress>&, network::Port, memory::Buffer2&& data,
                   WriteHandlerType&&) override {
        std::lock_guard<std::mutex> lock(mutex_);
        writes.push_back(BytesOf(data));
    }
    // Adds one entry per buffer, so three buffers count as three writes, in order. As in
    // WriteData, the completion handler is not called.
    void WriteMultipleData(const std::shared_ptr<network::IpAddress>&, network::Port,
                           std::vector<memory::Buffer2>&& buffers, WriteMultipleHandlerType&&) override {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& buffer : buffers) {
            writes.push_back(BytesOf(buffer));
        }
    }
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override {
        disposables_.AddDisposable(std::move(disposable));
    }
    // Keeps one listener; a later registration replaces the earlier one. Nothing in this class
    // clears it, so the listener stays in place whatever becomes of the returned registration.
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override {
        std::lock_guard<std::mutex> lock(mutex_);
        readListener_ = listener;
        return std::make_unique<disposable::NullDisposable>();
    }
    void Open() override { ++opens; }
    void Close() override { ++closes; }
    // Open from construction on, with or without a call to Open, until the first Close. Close only
    // counts; a test that wants the closed event calls TriggerClosed.
    bool IsOpen() const override { return closes == 0; }
    void StartReading() override { ++startReadings; }
    // Answers at once on the calling thread, reporting success, so the handler has run by the time
    // this returns.
    void StopReading(const StopReadingHandlerType& handler) override {
        ++stopReadings;
        if (handler) {
            handler(true, shared_from_this());
        }
    }
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType& listener) override {
        std::lock_guard<std::mutex> lock(mutex_);
        errorListener_ = listener;
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override {
        std::lock_guard<std::mutex> lock(mutex_);
        closedListener_ = listener;
        return std::make_unique<disposable::NullDisposable>();
    }

    // Raises the read event as the socket's read thread would.
    bool TriggerRead(const Bytes& bytes, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        // The listener is copied under the lock and called outside it, so it may write to this
        // socket or register again without deadlock. The result is the listener's answer, or false
        // when none is registered.
        ReadListenerType listener;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            listener = readListener_;
        }
        return listener && listener(shared_from_this(), MakeBuffer(bytes), pair);
    }
    void TriggerError(int code, const std::string& message) {
        if (errorListener_) {
            errorListener_(code, message, shared_from_this());
        }
    }
    void TriggerClosed() {
        if (closedListener_) {
            closedListener_(shared_from_this());
        }
    }

    ManualDispatcher dispatcher;
    std::atomic<int> opens{0};
    std::atomic<int> closes{0};
    std::atomic<int> startReadings{0};
    std::atomic<int> stopReadings{0};
    std::vector<Bytes> writes;

private:
    std::mutex mutex_;
    std::shared_ptr<network::IEndpoint> localEndpoint_;
    network::SocketId socketId_;
    ReadListenerType readListener_;
    ErrorListenerType errorListener_;
    ClosedListenerType closedListener_;
    disposable::DisposableList disposables_;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
