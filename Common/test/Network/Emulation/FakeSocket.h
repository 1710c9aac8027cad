/*
 * Replaces real sockets and their factory with in-memory fakes that a test drives by hand. A write
 * is recorded at once, while its completion joins one queue with dispatched and posted work and
 * runs when the test calls RunQueued. Reads and errors go the other way: the test pushes them in,
 * and the registered listeners run on the test's own stack. The factory hands out whatever socket
 * the test has put in next, or collects creation handlers for the test to call.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/ISocketFactory.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace test {

// A socket that records what it is asked to do. Work given to its dispatcher is queued until
// RunQueued, so a test sees what happens on the socket's own thread. Writes complete with success,
// on its dispatcher, naming the fake as the socket.
class FakeSocket : public network::ISocket, public std::enable_shared_from_this<FakeSocket> {
public:
    // One recorded write call. WriteData stores a single size; WriteMultipleData stores one size
    // per buffer, sets multiple and leaves source empty.
    struct Write {
        std::optional<std::shared_ptr<network::IpAddress>> source;
        std::shared_ptr<network::IpAddress> destination;
        network::Port port{0};
        std::vector<size_t> sizes;
        bool multiple = false;
    };

    explicit FakeSocket(std::string name) : name_(std::move(name)) {}

    // What the socket's read loop delivers.
    bool DeliverRead(memory::Buffer2&& data, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        // False means that nobody was listening. A listener that returns false is dropped after
        // this delivery, but the delivery itself still counts as true.
        if (!readListener_) {
            return false;
        }
        if (!readListener_(shared_from_this(), std::move(data), pair)) {
            readListener_ = nullptr;
        }
        return true;
    }
    void RaiseError(int code, const std::string& message) {
        for (const auto& listener : errorListeners_) {
            listener(code, message, shared_from_this());
        }
    }
    // Takes each item off the queue before running it, so work that queues more work is safe, and
    // the new items run in the same call. Returns how many items ran, including those added on the
    // way.
    size_t RunQueued() {
        size_t count = 0;
        while (!queue_.empty()) {
            auto work = std::move(queue_.front());
            queue_.pop_front();
            work();
            ++count;
        }
        return count;
    }
    bool HasReadListener() const { return static_cast<bool>(readListener_); }

    std::vector<Write> writes;
    std::vector<std::unique_ptr<disposable::IDisposable>> disposables;
    std::vector<std::string> calls;

    void Print(std::ostream* stream) const override { *stream << "FakeSocket[" << name_ << "]"; }
    void Dispatch(std::function<void()>&& work, const char*) override { queue_.push_back(std::move(work)); }
    void Post(std::function<void()>&& work, const char*) override { queue_.push_back(std::move(work)); }
    // Saying no tells callers that they are on a foreign thread, which fits the queueing in
    // Dispatch.
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    // The address of a member gives an id that differs from GetDispatcherId, so a mix-up of the
    // two would show.
    const void* GetUnderlyingDispatcherId() const override { return &name_; }
    std::shared_ptr<environment::IoService> GetIoService() const override { return nullptr; }
    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override { return nullptr; }
    const network::SocketId& GetSocketId() const override { return socketId_; }
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>&) const override { return true; }
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>& source,
                   const std::shared_ptr<network::IpAddress>& address, network::Port port, memory::Buffer2&& data,
                   WriteHandlerType&& handler) override {
        // The size is read here because the buffer is moved away two lines below.
        writes.push_back(Write{source, address, port, {data.GetTotalSize()}, false});
        auto self = shared_from_this();
        // The lambda is not mutable, so a buffer captured by value would be const and could not be
        // moved on to the handler; behind the pointer it can. The captured self keeps the socket
        // alive until the completion has run, so a queue that is not drained holds its own socket.
        auto shared = std::make_shared<memory::Buffer2>(std::move(data));
        Dispatch(
            [self, address, port, shared, handler = std::move(handler)] {
                if (handler) {
                    handler(0, "", shared->GetTotalSize(), self, address, port, std::move(*shared));
                }
            },
            "write completion");
    }
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override {
        disposables.push_back(std::move(disposable));
    }
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override {
        // Holds one listener: a later registration replaces the earlier one. The returned object
        // knows nothing of the listener, so releasing it does not unregister anything.
        readListener_ = listener;
        return std::make_unique<disposable::NullDisposable>();
    }
    void Open() override { calls.push_back("Open"); }
    void Close() override { calls.push_back("Close"); }
    // Stays true even after Close, which is merely noted in calls.
    bool IsOpen() const override { return true; }
    void StartReading() override { calls.push_back("StartReading"); }
    void StopReading(const StopReadingHandlerType& handler) override {
        calls.push_back("StopReading");
        // Answers before returning, without going through the queue, so the handler must not be
        // empty.
        handler(true, shared_from_this());
    }
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType& listener) override {
        errorListeners_.push_back(listener);
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType&) override {
        // The listener itself is not kept; the test can see only that the call arrived.
        calls.push_back("RegisterClosedEventHandler");
        return std::make_unique<disposable::NullDisposable>();
    }
    void WriteMultipleData(const std::shared_ptr<network::IpAddress>& address, network::Port port,
                           std::vector<memory::Buffer2>&& buffers, WriteMultipleHandlerType&& handler) override {
        Write write{std::nullopt, address, port, {}, true};
        for (const auto& buffer : buffers) {
            write.sizes.push_back(buffer.GetTotalSize());
        }
        writes.push_back(write);
        auto self = shared_from_this();
        auto shared = std::make_shared<std::vector<memory::Buffer2>>(std::move(buffers));
        Dispatch(
            [self, address, port, shared, handler = std::move(handler)] {
                if (handler) {
                    // Reports 0 bytes whatever the buffers held; the sizes are in writes.
                    handler(0, "", 0, self, address, port, std::move(*shared));
                }
            },
            "write completion");
    }

private:
    const std::string name_;
    const network::SocketId socketId_{network::ProtocolType::kUdp, network::Port(40000)};
    std::deque<std::function<void()>> queue_;
    ReadListenerType readListener_;
    std::vector<ErrorListenerType> errorListeners_;
};

// Hands out prepared sockets; asynchronous creations wait until the test completes them.
class FakeSocketFactory : public network::ISocketFactory {
public:
    bool TryCreateUdpSocket(const std::shared_ptr<environment::IoService>&, const boost::asio::ip::udp::endpoint&,
                            const network::UdpSocketOptions&,
                            std::shared_ptr<network::ISocket>* socket) const override {
        // An empty next plays a failed creation, and the out parameter is then left as it was. A
        // set next is not used up, so two creations in a row return the same socket unless the
        // test changes it.
        if (!next) {
            return false;
        }
        *socket = next;
        return true;
    }
    bool TryCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const boost::asio::ip::tcp::endpoint&,
                            const network::TcpSocketOptions&,
                            std::shared_ptr<network::ISocket>* socket) const override {
        if (!next) {
            return false;
        }
        *socket = next;
        return true;
    }
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const boost::asio::ip::tcp::endpoint&,
                              const network::TcpSocketOptions&, TcpCreationHandlerType&& handler) const override {
        pending.push_back(std::move(handler));
    }
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const network::TcpSocketOptions&,
                              environment::BoostTcpSocket&&, TcpCreationHandlerType&& handler) const override {
        pending.push_back(std::move(handler));
    }

    std::shared_ptr<network::ISocket> next;
    // Handlers of both asynchronous overloads, in call order. Mutable because the interface makes
    // the creation methods const.
    mutable std::vector<TcpCreationHandlerType> pending;
};

}  // namespace test
}  // namespace tavrin
