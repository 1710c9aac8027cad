// The socket set-up of a socket-ending connection runs as a chain of steps on the dispatchers that
// own what each step touches; a step goes where it was meant to even when the sockets collection
// changes before the chain reaches it.
#include "MediaStreamBuilderFixture.h"

#include "ProtocolTest/InMemoryNetwork.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

// Keeps what is dispatched until the test runs it.
class HeldWork {
public:
    // Takes the work over without running it; the order of arrival is kept for RunAll.
    void Hold(std::function<void()>&& work) { held_.push_back(std::move(work)); }
    size_t Count() const { return held_.size(); }
    // A held step may hold its own dispatcher.
    void Drop() { held_.clear(); }
    // Moves the list out before the loop, so a step that holds further work while it runs adds it
    // to the emptied held_. That work waits for the next call, and the loop's iterators stay
    // valid.
    void RunAll() {
        auto held = std::move(held_);
        held_.clear();
        for (auto& work : held) {
            work();
        }
    }

private:
    std::vector<std::function<void()>> held_;
};

// Dispatch and Post both only store the work, so a step runs when the test calls held.RunAll and
// not before. It reports itself thread-safe and its thread as the current one, whichever thread
// asks.
class HoldingDispatcher final : public threading::IDispatcher {
public:
    void Dispatch(std::function<void()>&& work, const char*) override { held.Hold(std::move(work)); }
    void Post(std::function<void()>&& work, const char*) override { held.Hold(std::move(work)); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "HoldingDispatcher"; }

    HeldWork held;
};

// Overrides only Dispatch, so steps sent to this socket are counted in held while the rest behaves
// as the in-memory socket does.
class HoldingSocket final : public protocol::dtls::test::InMemoryDatagramSocket {
public:
    using InMemoryDatagramSocket::InMemoryDatagramSocket;
    void Dispatch(std::function<void()>&& work, const char*) override { held.Hold(std::move(work)); }

    HeldWork held;
};

TEST(SocketSetupStepsTest, StepOfASocketGoesToThatSocketAfterTheCollectionLostIt) {
    struct Case {
        const char* name;
        std::function<void(protocol::sdp::SdpMediaAndSocketsCollection&)> change;
    };
    // The collection below gets a single section, so Remove(0) leaves it empty and a later lookup
    // by position would find no socket.
    const std::vector<Case> cases = {
        {"unchanged", [](protocol::sdp::SdpMediaAndSocketsCollection&) {}},
        {"section removed", [](protocol::sdp::SdpMediaAndSocketsCollection& c) { c.Remove(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MediaStreamBuilderFixture f;
        const auto connectionThread = std::make_shared<HoldingDispatcher>();
        f.dispatcher = f.threading.dispatcherFactory->EnsureThreadSafety(connectionThread);
        const auto network = std::make_shared<protocol::dtls::test::InMemoryNetwork>();
        const auto socket = std::make_shared<HoldingSocket>(network, 5000);
        const auto local = f.Description({{"audio", "sendrecv", {1111}, "localU"}});
        const auto remote = f.Description({{"audio", "sendrecv", {2222}, "remoteU"}});
        const auto builder = f.NewBuilder();
        f.Configure(*builder, local, remote);
        // Set after Configure, so the builder works on this collection, whose only entry leads to
        // the holding socket.
        const auto collection = std::make_shared<protocol::sdp::SdpMediaAndSocketsCollection>();
        collection->Add(local->GetSdpMedias().front(), socket);
        builder->WithSdpMediaAndSocketsCollection(collection);

        ASSERT_TRUE(builder->InitializeFromSockets());
        ASSERT_EQ(connectionThread->held.Count(), 1u) << "the connection's own step comes first";
        EXPECT_EQ(socket->held.Count(), 0u);
        // The change falls between the start of the chain and its first step, which is still held.
        c.change(*collection);
        // Runs just the connection's step. A further step sent to the connection instead of the
        // socket would stay held and show in the count of 0 below.
        connectionThread->held.RunAll();
        EXPECT_EQ(socket->held.Count(), 1u) << "the socket's step is dispatched to that socket";
        EXPECT_EQ(connectionThread->held.Count(), 0u);
        // The socket's step is not run here. If it owns the socket that holds it, the two would
        // keep each other alive after the case ends, so it is dropped.
        socket->held.Drop();
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
