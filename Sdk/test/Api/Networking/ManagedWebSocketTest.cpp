/*
 * Checks how ManagedWebSocket moves from one underlying socket to the next, with fake sockets in
 * place of a network. Make builds a managed socket whose provider takes sockets from the queue
 * that Provide fills, and registers four handlers that write what is relayed into one ordered
 * list. A test therefore queues a socket before it calls Connect, raises events on the fake by
 * hand and compares the recorded list as a whole. One mutex guards both the queue and the list.
 */
#include "Api/Networking/ManagedWebSocket.h"

#include "SdkTest/FakeWebSocket.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

namespace {

using tavrin::sdk::api::networking::IWebSocket;
using tavrin::sdk::api::networking::ManagedWebSocket;
using tavrin::sdk::test::FakeWebSocket;
using tavrin::test::WaitUntil;

class ManagedWebSocketTest : public ::testing::Test {
protected:
    std::shared_ptr<ManagedWebSocket> Make() {
        auto managed = std::make_shared<ManagedWebSocket>(
            [this]() -> std::shared_ptr<IWebSocket> {
                std::lock_guard<std::mutex> lock(mutex_);
                // An empty queue stands for a provider with nothing to give. Connect then throws
                // if there is no current socket, and connects the current one again if there is.
                if (provided_.empty()) {
                    return nullptr;
                }
                auto next = provided_.front();
                provided_.pop_front();
                return next;
            },
            services_.disposableFactory, services_.eventHandlerFactory, services_.threadFactory, logger_);
        // The handlers capture a raw pointer, used just for the identity check in Record. A
        // captured shared_ptr would let a handler keep its own socket alive, and managed.reset()
        // in the last test might then not destroy it.
        registrations_.push_back(
            managed->RegisterOpenEventHandler([this, raw = managed.get()](const IWebSocket& source) {
                Record(source, raw, "open");
                return true;
            }));
        registrations_.push_back(
            managed->RegisterClosedEventHandler([this, raw = managed.get()](const IWebSocket& source) {
                Record(source, raw, "closed");
                return true;
            }));
        registrations_.push_back(managed->RegisterErrorEventHandler(
            [this, raw = managed.get()](const IWebSocket& source, const int& code, const std::string& text) {
                Record(source, raw, "error " + std::to_string(code) + " " + text);
                return true;
            }));
        registrations_.push_back(managed->RegisterMessageEventHandler(
            [this, raw = managed.get()](const IWebSocket& source, const std::string& bytes) {
                Record(source, raw, "message " + bytes);
                return true;
            }));
        return managed;
    }

    // Hands the same socket to the queue and to the test, so the test can raise events on it after
    // the managed socket has taken it. The name shows up in printed text as FakeWebSocket[name].
    std::shared_ptr<FakeWebSocket> Provide(const std::string& name) {
        auto socket = std::make_shared<FakeWebSocket>(services_.eventHandlerFactory, name);
        std::lock_guard<std::mutex> lock(mutex_);
        provided_.push_back(socket);
        return socket;
    }

    void Record(const IWebSocket& source, const ManagedWebSocket* managed, const std::string& event) {
        // Compared by address: a relayed event must name the wrapper as its source, not the fake
        // socket beneath it.
        EXPECT_EQ(&source, managed) << "events come from the managed socket";
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }

    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<tavrin::logging::Logger> logger_ =
        std::make_shared<tavrin::logging::Logger>("ManagedWebSocketTest", boost::none, false);
    std::mutex mutex_;
    std::deque<std::shared_ptr<IWebSocket>> provided_;
    std::vector<std::string> events_;
    // Declared last, so it is destroyed first, while the mutex and the list that the handlers
    // write to still exist.
    std::vector<std::unique_ptr<tavrin::disposable::IDisposable>> registrations_;
};

TEST_F(ManagedWebSocketTest, BeforeAnySocketItIsClosedAndSendsNothing) {
    const auto managed = Make();
    EXPECT_FALSE(managed->IsOpen());
    EXPECT_TRUE(managed->IsClosed());
    // With no socket to pass it to, this must simply return.
    managed->Disconnect();
    std::ostringstream printed;
    managed->Print(&printed);
    EXPECT_EQ(printed.str(), "ManagedWebSocket[webSocket=none]");
    tavrin::test::ExpectedDebugAssertions expected;
    EXPECT_FALSE(managed->Send("x"));
    // Counted before the calls below, so the one assertion belongs to Send.
    EXPECT_EQ(expected.Count(), 1u);
    // Nothing was provided and there is no current socket to fall back on.
    EXPECT_THROW(managed->Connect(), tavrin::system::TavrinException);
    EXPECT_THROW(ManagedWebSocket(nullptr, services_.disposableFactory, services_.eventHandlerFactory,
                                  services_.threadFactory, logger_),
                 tavrin::system::TavrinException);
}

TEST_F(ManagedWebSocketTest, EachConnectTakesAFreshSocketAndRelaysOnlyTheCurrentOne) {
    const auto managed = Make();
    const auto first = Provide("first");
    managed->Connect();
    // Checked without waiting, because the new socket is connected before Connect returns. The
    // disconnect of a replaced socket runs on another thread and needs WaitUntil.
    EXPECT_EQ(first->connects, 1);
    first->RaiseOpen();
    first->RaiseMessage("one");
    EXPECT_TRUE(managed->IsOpen());
    EXPECT_TRUE(managed->Send("out"));
    EXPECT_EQ(first->Sent(), std::vector<std::string>{"out"});

    const auto second = Provide("second");
    managed->Connect();
    EXPECT_EQ(second->connects, 1);
    // The open socket it replaced is disconnected on a thread of its own, named after it.
    ASSERT_TRUE(WaitUntil([&] { return first->disconnects == 1; }));
    EXPECT_EQ(first->DisconnectThreadName(), "ManagedWebSocket::DisconnectWebSocket-FakeWebSocket[first]");
    EXPECT_EQ(first->ListenerCount(), 0u);
    // With its listeners gone, the replaced socket raises this to nobody, which is why the list
    // below holds no "closed".
    first->RaiseClosed();
    second->RaiseError(1001, "connection failed");
    EXPECT_EQ(Events(), (std::vector<std::string>{"open", "message one", "error 1001 connection failed"}));

    // A socket still connecting is let go without a disconnect.
    const auto third = Provide("third");
    managed->Connect();
    // There is no event to wait for when nothing should happen, so the pause gives a stray
    // disconnect thread time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(second->disconnects, 0);

    // Disconnect keeps the socket current, so its close still arrives.
    managed->Disconnect();
    // The third socket has not opened either, yet an explicit Disconnect reaches it, unlike the
    // replacement of the second one above.
    ASSERT_TRUE(WaitUntil([&] { return third->disconnects == 1; }));
    third->RaiseClosed();
    EXPECT_EQ(Events().back(), "closed");
    std::ostringstream printed;
    managed->Print(&printed);
    EXPECT_EQ(printed.str(), "ManagedWebSocket[webSocket=FakeWebSocket[third]]");
}

TEST_F(ManagedWebSocketTest, WithoutANewSocketTheCurrentOneConnectsAgainAndIsRegisteredOnce) {
    const auto managed = Make();
    const auto only = Provide("only");
    managed->Connect();
    {
        // The inner scope ties the expected assertion to this one Connect, so the later Connect
        // calls run outside it.
        tavrin::test::ExpectedDebugAssertions expected;
        managed->Connect();  // the provider has nothing more
        EXPECT_EQ(expected.Count(), 1u);
    }
    tavrin::test::CapturingLogSink sink;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Pushed by hand because Provide would create a new socket, and this case needs the very
        // same object.
        provided_.push_back(only);
    }
    managed->Connect();  // the provider gives the current socket again
    EXPECT_TRUE(sink.Contains("SetupNewWebSocket called with same WebSocket [FakeWebSocket[only]]"));
    // One connect from the first call, one after the provider gave null and one after it gave the
    // same socket.
    EXPECT_EQ(only->connects, 3);
    only->RaiseOpen();
    // A second registration of the handlers would have relayed this single open twice.
    EXPECT_EQ(Events(), std::vector<std::string>{"open"});
}

TEST_F(ManagedWebSocketTest, ASocketOutlivingItsManagerRaisesIntoNothing) {
    auto managed = Make();
    const auto socket = Provide("lives-on");
    managed->Connect();
    socket->RaiseOpen();
    // The test still holds the fake, so it outlives the manager. The manager has to take its
    // listeners off, or the two events raised next would reach a destroyed object.
    managed.reset();
    socket->RaiseMessage("after");
    socket->RaiseClosed();
    EXPECT_EQ(Events(), std::vector<std::string>{"open"});
    // Letting go of the manager does not disconnect the socket, even though it is open.
    EXPECT_EQ(socket->disconnects, 0);
    EXPECT_EQ(socket->ListenerCount(), 0u);
}

}  // namespace
