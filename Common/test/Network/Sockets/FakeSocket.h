/*
 * Stands in for a real socket in tests: work given to it runs on a strand of the environment's I/O
 * service, while reads and errors happen only when a test triggers them. Writes and closes are
 * recorded with their thread's name under one mutex, and one condition variable wakes the tests
 * that wait for them. To stall a writer, a test calls HoldWrites, starts the write on another
 * thread, waits with WaitForHeldWriter and then calls ReleaseWrites. The object must be owned by a
 * shared_ptr, because events and completions pass on shared_from_this.
 */
#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Network/Endpoint.h"
#include "Common/Network/ISocket.h"
#include "Network/SocketEventTypes.h"
#include "Threading/Strand.h"

#include "SocketTestSupport.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace test {

// A socket without a network: the test raises its events and sees its calls, with the name of
// the thread each call came from. Writes can be held back to stall the caller.
class FakeSocket : public network::ISocket, public std::enable_shared_from_this<FakeSocket> {
public:
    // One recorded write call. WriteMultipleData joins its buffers into a single entry, so "ab"
    // and "cd" are stored as "abcd" with bufferCount 2.
    struct Write {
        std::string data;
        std::string threadName;
        uint16_t port = 0;
        size_t bufferCount = 1;
    };

    // The port only labels the endpoint and the socket id. Nothing is bound to it here, so several
    // fakes can use 40000 at the same time.
    explicit FakeSocket(SocketTestEnvironment& env, uint16_t port = 40000)
        : strand_(env.strandFactory->CreateStrand(env.ioService)),
          ioService_(env.ioService),
          localEndpoint_(std::make_shared<network::Endpoint>(
              boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port))),
          socketId_(network::ProtocolType::kUdp, network::Port(port)),
          readEvent_(
              env.singleRegistrationEventHandlerFactory->CreateEventHandler<network::SocketEventTypes::ReadEvent>()),
          errorEvent_(env.services.eventHandlerFactory->CreateEventHandler<network::SocketEventTypes::ErrorEvent>()),
          closedEvent_(env.services.eventHandlerFactory->CreateEventHandler<network::SocketEventTypes::ClosedEvent>()) {
    }

    void Print(std::ostream* stream) const override { *stream << "FakeSocket[" << socketId_ << "]"; }
    void Dispatch(std::function<void()>&& work, const char* description) override {
        strand_->Dispatch(std::move(work), description);
    }
    void Post(std::function<void()>&& work, const char* description) override {
        strand_->Post(std::move(work), description);
    }
    bool RunningInThisThread() const override { return strand_->RunningInThisThread(); }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return strand_->GetDispatcherId(); }
    const void* GetUnderlyingDispatcherId() const override { return strand_->GetUnderlyingDispatcherId(); }
    std::shared_ptr<environment::IoService> GetIoService() const override { return ioService_; }
    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override { return localEndpoint_; }
    const network::SocketId& GetSocketId() const override { return socketId_; }
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>&) const override { return true; }

    // Blocks the calling thread while writes are held, then records the write. The handler runs
    // later on the strand, and only when completeWrites is set; otherwise it is dropped uncalled.
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>& sourceAddress,
                   const std::shared_ptr<network::IpAddress>& address, network::Port port, memory::Buffer2&& data,
                   WriteHandlerType&& handler) override {
        WaitWhileHeld();
        // The text is copied out first because the buffer may be moved into the completion below.
        const std::string text = ToText(data);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            writes_.push_back({text, CurrentThreadName(), port.GetValue(), 1});
            lastSource_ = sourceAddress;
            lastAddress_ = address;
            condition_.notify_all();
        }
        if (handler && completeWrites) {
            // Keeps the socket alive until the posted completion has run.
            auto self = shared_from_this();
            // A std::function needs a copyable closure, so the buffer is shared through a pointer
            // and moved out to the handler when the completion runs.
            auto data2 = std::make_shared<memory::Buffer2>(std::move(data));
            Post([handler, self, address, port,
                  data2] { handler(0, "Success", data2->GetTotalSize(), self, address, port, std::move(*data2)); },
                 "FakeSocket write completion");
        }
    }

    // Taken at once, on the writer's thread, only when the test says the socket can.
    bool TryWriteDataAtOnce(const std::optional<std::shared_ptr<network::IpAddress>>& sourceAddress,
                            const std::shared_ptr<network::IpAddress>& address, network::Port port,
                            memory::Buffer2& data) override {
        // On refusal the buffer is left untouched, so the caller can still pass it to WriteData.
        if (!takesWritesAtOnce) {
            return false;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        writes_.push_back({ToText(data), CurrentThreadName(), port.GetValue(), 1});
        lastSource_ = sourceAddress;
        lastAddress_ = address;
        // The caller is left with an empty buffer, since the write now counts as taken. There is
        // no handler here, so completeWrites plays no part, and HoldWrites does not delay this
        // path.
        data = memory::Buffer2();
        condition_.notify_all();
        return true;
    }

    // Held back like WriteData, but the handler is not called whatever completeWrites says, and
    // LastAddress and LastSource keep the values of an earlier write.
    void WriteMultipleData(const std::shared_ptr<network::IpAddress>&, network::Port port,
                           std::vector<memory::Buffer2>&& buffers, WriteMultipleHandlerType&&) override {
        WaitWhileHeld();
        std::string text;
        for (const auto& buffer : buffers) {
            text += ToText(buffer);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        writes_.push_back({text, CurrentThreadName(), port.GetValue(), buffers.size()});
        condition_.notify_all();
    }

    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override {
        disposables_.AddDisposable(std::move(disposable));
    }
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override {
        return readEvent_->AddListener(listener, "FakeSocket");
    }
    void Open() override { ++opens; }
    // Recorded after the closed listeners ran, so a test that waits for the close sees their effects.
    void Close() override {
        // Triggered without mutex_ held, so a listener can call methods such as Writes that lock
        // it. A std::mutex must not be locked twice by the same thread.
        closedEvent_->Trigger(shared_from_this());
        disposables_.Dispose();
        std::lock_guard<std::mutex> lock(mutex_);
        // One entry is added per call, so a repeated close shows up as a second name.
        closeThreadNames_.push_back(CurrentThreadName());
        condition_.notify_all();
    }
    // Close does not change this. Tests learn of a close through WaitForClose or CloseThreadNames.
    bool IsOpen() const override { return true; }
    void StartReading() override { ++startReadings; }
    // Answers at once on the caller's thread, and with false, so the caller sees a stop that
    // changed nothing.
    void StopReading(const StopReadingHandlerType& handler) override { handler(false, shared_from_this()); }
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType& listener) override {
        return errorEvent_->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) override {
        return closedEvent_->AddListener(listener, "");
    }

    // Raises the read event as the socket's I/O thread would.
    void TriggerRead(const std::string& data, uint16_t remotePort = 50000) {
        // Sender first, receiver second: with the default ports the datagram goes from 50000 to
        // 40000.
        auto pair = std::make_shared<network::SenderReceiverSocketAddressPair>(
            std::make_shared<network::Endpoint>(
                boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), remotePort)),
            localEndpoint_);
        memory::Buffer2 buffer = MakeBuffer(bufferFactory_, data);
        readEvent_->Trigger(shared_from_this(), std::move(buffer), pair);
    }
    void TriggerError(int code, const std::string& message) { errorEvent_->Trigger(code, message, shared_from_this()); }

    void HoldWrites() {
        // No notification is needed, because no thread waits for held_ to become true.
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = true;
    }
    void ReleaseWrites() {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
        condition_.notify_all();
    }
    // True once a write is waiting in WriteData.
    bool WaitForHeldWriter() {
        // Call this before ReleaseWrites, as the flag drops again once the writer gets through.
        // Like the other waits, it returns false after ten seconds instead of hanging the test.
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_; });
    }
    bool WaitForWrites(size_t count) {
        // The count covers the whole life of the socket: after two writes, waiting for 3 means
        // waiting for one more.
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, std::chrono::seconds(10), [&] { return writes_.size() >= count; });
    }
    bool WaitForClose() {
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, std::chrono::seconds(10), [&] { return !closeThreadNames_.empty(); });
    }
    std::vector<Write> Writes() const {
        // A copy is returned so that the test can read it while other threads go on writing.
        std::lock_guard<std::mutex> lock(mutex_);
        return writes_;
    }
    std::vector<std::string> CloseThreadNames() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return closeThreadNames_;
    }
    std::optional<std::shared_ptr<network::IpAddress>> LastSource() const {
        // Empty both before the first write and after a write that named no source.
        std::lock_guard<std::mutex> lock(mutex_);
        return lastSource_;
    }
    std::shared_ptr<network::IpAddress> LastAddress() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastAddress_;
    }

    std::atomic<int> opens{0};
    std::atomic<int> startReadings{0};
    std::atomic<bool> completeWrites{false};
    std::atomic<bool> takesWritesAtOnce{false};

private:
    // Raises waiting_ only if writes are held and wakes WaitForHeldWriter. The wait then gives up
    // the mutex, which lets ReleaseWrites take it and clear held_.
    void WaitWhileHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        waiting_ = held_;
        condition_.notify_all();
        condition_.wait(lock, [&] { return !held_; });
        waiting_ = false;
    }

    std::shared_ptr<threading::Strand> strand_;
    std::shared_ptr<environment::IoService> ioService_;
    std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<const memory::BufferFactory>();
    std::shared_ptr<network::IEndpoint> localEndpoint_;
    network::SocketId socketId_;
    std::shared_ptr<network::SocketEventTypes::ReadEvent> readEvent_;
    std::shared_ptr<network::SocketEventTypes::ErrorEvent> errorEvent_;
    std::shared_ptr<network::SocketEventTypes::ClosedEvent> closedEvent_;
    disposable::DisposableList disposables_;
    // Guards the hold flags, the recorded writes, the close names and the last addresses. It is
    // mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    // Shared by waits for different things, hence notify_all: notify_one could wake a thread whose
    // own condition is still false.
    std::condition_variable condition_;
    bool held_ = false;
    bool waiting_ = false;
    std::vector<Write> writes_;
    std::vector<std::string> closeThreadNames_;
    std::optional<std::shared_ptr<network::IpAddress>> lastSource_;
    std::shared_ptr<network::IpAddress> lastAddress_;
};

}  // namespace test
}  // namespace tavrin
