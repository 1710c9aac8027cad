/*
 * Tests that tables mapping a socket to its STUN and DTLS managers come out empty and separate for
 * every record the factory creates, that a registration lasts as long as a handle to it, and that
 * threads can register and look up at once. Real STUN factories and a fake DTLS factory are wired
 * together by a fixture; a test asks the resulting factory for a record and works on that record's
 * tables. A last, independent test runs the strict boolean parser through a table of texts.
 */
#include "Webrtc/TurnOptions.h"
#include "Webrtc/WebrtcManagersBySocketIdFactory.h"

#include "SharedUdpTestDoubles.h"

#include "Common/System/TavrinException.h"
#include "Protocol/Stun/StunConnectionCandidateManagerFactory.h"
#include "Protocol/Stun/StunConnectionManagerFactory.h"
#include "Protocol/Stun/StunServerManagerFactory.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ThreadingTestServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

class FakeDtlsManagerFactory : public WebrtcManagersBySocketId::DtlsMessageHandlerManagers::Factory {
public:
    // Ignores all its arguments, which is why the tests can register with null descriptions,
    // contexts and timers. Each call makes a new object, so comparing pointers tells whether a
    // table still holds the same manager.
    std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager> CreateManager(
        const network::SocketId&, const std::shared_ptr<const protocol::dtls::IDtlsMediaDescription>&,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>&,
        const std::shared_ptr<const protocol::dtls::IDtlsIceConnections>&,
        const std::shared_ptr<network::ITimerFactory>&, const std::shared_ptr<logging::Logger>&) const override {
        return std::make_shared<RecordingDtlsManager>();
    }
};

struct TablesFixture {
    // The fixture's own event handler and disposable factories go into the built factory. Tests
    // declare the fixture before anything made from it, so it is destroyed last.
    std::shared_ptr<WebrtcManagersBySocketIdFactory> MakeFactory() {
        const auto& t = threading;
        return std::make_shared<WebrtcManagersBySocketIdFactory>(
            std::make_shared<protocol::stun::StunConnectionManagerFactory>(t.eventHandlerFactory, t.disposableFactory),
            std::make_shared<protocol::stun::StunConnectionCandidateManagerFactory>(t.eventHandlerFactory,
                                                                                    t.disposableFactory),
            std::make_shared<protocol::stun::StunServerManagerFactory>(t.eventHandlerFactory, t.disposableFactory),
            std::make_shared<protocol::stun::StunPasswordManagerFactory>(t.eventHandlerFactory, t.disposableFactory),
            nullptr, nullptr, nullptr, nullptr, std::make_shared<FakeDtlsManagerFactory>(), t.disposableFactory);
    }
    tavrin::test::ThreadingTestServices threading;
    network::SocketId socket{network::ProtocolType::kUdp, network::Port(5000)};
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("TablesTest", boost::none, false);
};

TEST(WebrtcManagersBySocketIdTest, NewRecordsAreEmptyAndShareNoTable) {
    TablesFixture f;
    const auto factory = f.MakeFactory();
    const auto first = factory->CreateWebrtcManagersBySocketId();
    const auto second = factory->CreateWebrtcManagersBySocketId();
    std::shared_ptr<protocol::stun::StunServerManager> server;
    std::shared_ptr<protocol::stun::StunPasswordManager> password;
    std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager> dtls;
    EXPECT_FALSE(first->stunServerManagersBySocketId->TryGetManager(f.socket, &server));
    EXPECT_FALSE(first->stunPasswordManagersBySocketId->TryGetPasswordManager(
        f.socket, protocol::stun::StunLocalRemoteType::kLocal, &password));
    EXPECT_FALSE(first->dtlsMessageHandlerManagersBySocketId->TryGetManager(f.socket, &dtls));

    // The handle has to be kept in a variable: a discarded one would be destroyed at once, and the
    // lookup below expects the entry to be there.
    const auto registration = first->stunServerManagersBySocketId->RegisterManager(f.socket, f.logger);
    EXPECT_TRUE(first->stunServerManagersBySocketId->TryGetManager(f.socket, &server));
    EXPECT_NE(server, nullptr);
    // Reuses the pointer that the first record has just filled, so the null check that follows
    // also shows that a failed lookup clears its output.
    EXPECT_FALSE(second->stunServerManagersBySocketId->TryGetManager(f.socket, &server));
    EXPECT_EQ(server, nullptr);
    EXPECT_NE(first->turnPingManagersBySocketId, second->turnPingManagersBySocketId);
}

TEST(ManagersBySocketIdTest, RegistrationLifecycleAndDuplicates) {
    TablesFixture f;
    const auto record = f.MakeFactory()->CreateWebrtcManagersBySocketId();
    auto& table = *record->dtlsMessageHandlerManagersBySocketId;
    auto registration = table.RegisterManager(f.socket, nullptr, nullptr, nullptr, nullptr, f.logger);
    std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager> first;
    ASSERT_TRUE(table.TryGetManager(f.socket, &first));
    // The socket is already taken, so the second registration throws. The lookup afterwards must
    // return the very manager of the first registration, not a replacement.
    EXPECT_THROW(table.RegisterManager(f.socket, nullptr, nullptr, nullptr, nullptr, f.logger),
                 system::TavrinException);
    std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager> still;
    ASSERT_TRUE(table.TryGetManager(f.socket, &still));
    EXPECT_EQ(still, first) << "a refused registration changes nothing";

    // The original handle goes first while the clone lives on, so the entry must survive; it
    // disappears when the last handle is reset.
    auto clone = registration->Clone();
    registration.reset();
    EXPECT_TRUE(table.TryGetManager(f.socket, &still)) << "a clone keeps the registration";
    clone.reset();
    EXPECT_FALSE(table.TryGetManager(f.socket, &still));

    // Has to exist before the call below, which removes a socket that no longer has an entry and
    // is expected to raise exactly one debug assertion.
    tavrin::test::ExpectedDebugAssertions expected;
    table.DeregisterManager(f.socket);
    EXPECT_EQ(expected.Count(), 1u);
}

TEST(ManagersBySocketIdTest, RegistrationsAndLookUpsFromManyThreads) {
    TablesFixture f;
    const auto record = f.MakeFactory()->CreateWebrtcManagersBySocketId();
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (uint16_t t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while threads run;
        // the rest is by reference and stays valid until the joins.
        threads.emplace_back([&, t] {
            for (uint16_t i = 0; i < 200; ++i) {
                // Ports never overlap between threads: thread 0 uses 10000 to 10199 and thread 3
                // uses 13000 to 13199, so no registration meets a duplicate.
                const network::SocketId socket(network::ProtocolType::kUdp, network::Port(10000 + t * 1000 + i));
                // Lives until the end of the iteration, so the lookup below must find the entry
                // while other threads change the same table.
                auto registration = record->stunConnectionCandidateManagersBySocketId->RegisterManager(socket);
                std::shared_ptr<protocol::stun::StunConnectionCandidateManager> manager;
                found += record->stunConnectionCandidateManagersBySocketId->TryGetManager(socket, &manager) ? 1 : 0;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // 4 threads times 200 sockets, with every lookup successful.
    EXPECT_EQ(found, 800);
}

TEST(TurnOptionsTest, StrictBoolean) {
    struct Case {
        const char* text;
        bool parses;
        bool value;
    };
    // An optional sign and leading zeros are accepted as long as the number is 0 or 1, so "-0"
    // parses as false while "-1" and "10" are refused. Words, surrounding blanks, a lone sign and
    // empty text are refused too.
    const Case cases[] = {
        {"1", true, true},      {"01", true, true},  {"+1", true, true},   {"0", true, false},
        {"000", true, false},   {"-0", true, false}, {"+0", true, false},  {"-1", false, false},
        {"true", false, false}, {"2", false, false}, {"1 ", false, false}, {" 1", false, false},
        {"10", false, false},   {"", false, false},  {"+", false, false},  {"0+1", false, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a parser that reports success without
        // writing its output fails: for "1" it starts false and must become true.
        bool value = !c.value;
        EXPECT_EQ(TurnOptions::TryParseBoolean(c.text, &value), c.parses) << c.text;
        // For refused texts the output is left unchecked.
        if (c.parses) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
