/*
 * Checks how the factory chooses the DTLS role from two media descriptions and how it creates
 * engines and ties them to a socket. The role tests call the static IsActive alone, with only
 * setup roles and the remote crypto count set. The engine tests share a fixture with two in-memory
 * sockets: each engine created registers one disposable with its socket, and releasing that
 * disposable shuts the engine down. The disposable count therefore shows whether a failed creation
 * left anything behind, and log text shows which role and round trip time were used.
 */
#include "Protocol/Dtls/OpenSslDtlsHandlerFactory.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "ProtocolTest/DtlsTestServices.h"
#include "ProtocolTest/FakeDtlsMediaDescription.h"
#include "ProtocolTest/InMemoryNetwork.h"

#include <gtest/gtest.h>

#include <optional>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {
namespace {

using Role = std::optional<DtlsSetupRole>;
constexpr auto kActive = DtlsSetupRole::kActive;
constexpr auto kPassive = DtlsSetupRole::kPassive;
constexpr auto kActpass = DtlsSetupRole::kActpass;
constexpr auto kHoldconn = DtlsSetupRole::kHoldconn;

// Each row sets up fresh descriptions and compares IsActive with the expected role. Actpass gives
// way to the other side: against passive it becomes active, and against active, actpass or
// holdconn it becomes passive. Active against active and passive against passive are refused.
TEST(OpenSslDtlsHandlerFactoryRoleTest, TheRoleFollowsRfc5763) {
    struct Case {
        Role local;
        Role remote;
        // The count matters only when the remote has a role. With one crypto attribute, active
        // against passive turns from 1 to 0, and with two it is refused; yet passive against a
        // remote without a role and a count of 2 still gives 0.
        size_t remoteCrypto;
        // 1 active, 0 passive, -1 refused
        int expected;
    };
    const Case cases[] = {
        {kActive, kPassive, 0, 1},       {kActive, kActpass, 0, 1},     {kActive, kHoldconn, 0, 1},
        {kActpass, kPassive, 0, 1},      {kHoldconn, kPassive, 0, 1},   {kPassive, kActive, 0, 0},
        {kPassive, kActpass, 0, 0},      {kActpass, kActive, 0, 0},     {kActpass, kActpass, 0, 0},
        {kActpass, kHoldconn, 0, 0},     {kActive, std::nullopt, 0, 0}, {kPassive, std::nullopt, 2, 0},
        {kActive, kPassive, 1, 0},       {kActive, kActive, 0, -1},     {kPassive, kPassive, 0, -1},
        {std::nullopt, kPassive, 0, -1}, {kActive, kPassive, 2, -1},
    };
    for (const Case& testCase : cases) {
        std::ostringstream name;
        // An absent role is printed as actpass, because an empty optional must not be
        // dereferenced; the suffixes added below tell such a row from a real actpass one.
        name << (testCase.local ? *testCase.local : DtlsSetupRole::kActpass) << "/"
             << (testCase.remote ? *testCase.remote : DtlsSetupRole::kActpass) << " crypto " << testCase.remoteCrypto
             << (testCase.local ? "" : " (no local)") << (testCase.remote ? "" : " (no remote)");
        SCOPED_TRACE(name.str());
        auto local = std::make_shared<FakeDtlsMediaDescription>();
        local->setupRole = testCase.local;
        auto remote = std::make_shared<FakeDtlsMediaDescription>();
        remote->setupRole = testCase.remote;
        remote->cryptoAttributeCount = testCase.remoteCrypto;
        if (testCase.expected < 0) {
            // IsActive returns a bool, so a refusal can only show as an exception.
            EXPECT_ANY_THROW(OpenSslDtlsHandlerFactory::IsActive(local, remote));
        } else {
            EXPECT_EQ(OpenSslDtlsHandlerFactory::IsActive(local, remote), testCase.expected == 1);
        }
    }
}

// Provokes the three refusals one after another on the same two descriptions, so each step changes
// only what the next message needs. ADD_FAILURE catches the case where nothing is thrown, which
// would otherwise pass unnoticed.
TEST(OpenSslDtlsHandlerFactoryRoleTest, TheRefusalsSayWhy) {
    auto local = std::make_shared<FakeDtlsMediaDescription>();
    auto remote = std::make_shared<FakeDtlsMediaDescription>();
    remote->setupRole = kActive;
    try {
        // The local role has not been set here, and the missing local entry must be reported even
        // though the remote role is valid.
        OpenSslDtlsHandlerFactory::IsActive(local, remote);
        ADD_FAILURE();
    } catch (const std::exception& exception) {
        EXPECT_NE(std::string(exception.what()).find("Setup Entry needs to be in the local SDP"), std::string::npos);
    }
    local->setupRole = kPassive;
    remote->setupRole = kPassive;
    try {
        OpenSslDtlsHandlerFactory::IsActive(local, remote);
        ADD_FAILURE();
    } catch (const std::exception& exception) {
        EXPECT_NE(std::string(exception.what()).find("DTLS setup roles conflict: local [passive] and remote [passive]"),
                  std::string::npos);
    }
    // The roles are made compatible again, passive against active, so that the crypto count of 2
    // is the only ground left for refusal.
    remote->setupRole = kActive;
    remote->cryptoAttributeCount = 2;
    try {
        OpenSslDtlsHandlerFactory::IsActive(local, remote);
        ADD_FAILURE();
    } catch (const std::exception& exception) {
        EXPECT_NE(std::string(exception.what()).find("There should be only one crypto attribute, but we found [2]"),
                  std::string::npos);
    }
}

// Members are initialized in the order they are declared: both sockets need network_, and pair_
// reads the endpoints of both sockets, so moving a declaration up would use a member before it
// exists.
class OpenSslDtlsHandlerFactoryTest : public ::testing::Test {
protected:
    DtlsTestServices services_{std::make_shared<tavrin::test::SettableTimeProvider>()};
    std::shared_ptr<InMemoryNetwork> network_ = std::make_shared<InMemoryNetwork>();
    std::shared_ptr<InMemoryDatagramSocket> socket_ = network_->CreateSocket(5000);
    std::shared_ptr<InMemoryDatagramSocket> other_ = network_->CreateSocket(6000);
    // The remote endpoint on port 6000 comes first and the endpoint of the engine's own socket on
    // port 5000 second.
    std::shared_ptr<network::SenderReceiverSocketAddressPair> pair_ =
        std::make_shared<network::SenderReceiverSocketAddressPair>(other_->GetLocalEndpoint(),
                                                                   socket_->GetLocalEndpoint());
};

TEST_F(OpenSslDtlsHandlerFactoryTest, MakesAnInitializedEngineAndShutsItDownWithItsSocket) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::CapturingLogSink sink;
    // The first argument is the active flag, and the active end is the DTLS client, so true must
    // give an engine whose IsServer is false.
    const auto engine = services_.openSslDtlsHandlerFactory->CreateOpenSslDtlsHandler(
        true, DtlsTestIdentities::First(), pair_, socket_, std::chrono::microseconds(12345), services_.logger);
    ASSERT_TRUE(engine);
    EXPECT_FALSE(engine->IsServer());
    EXPECT_TRUE(sink.Contains("Creating OpenSslDtlsHandler as client for ["));
    EXPECT_TRUE(sink.Contains("with RTT [12345us]"));
    memory::Buffer2 hello;
    EXPECT_TRUE(engine->TryStartHandshake(&hello));

    // Without a measured round trip time the log says N/A rather than zero. This second engine
    // shares the socket with the first, which is why two disposables are counted below.
    const auto server = services_.openSslDtlsHandlerFactory->CreateOpenSslDtlsHandler(
        false, DtlsTestIdentities::First(), pair_, socket_, std::nullopt, services_.logger);
    ASSERT_TRUE(server);
    EXPECT_TRUE(server->IsServer());
    EXPECT_TRUE(sink.Contains("Creating OpenSslDtlsHandler as server for ["));
    EXPECT_TRUE(sink.Contains("with RTT [N/A]"));
    EXPECT_EQ(socket_->GetDisposableCount(), 2u);

    // Releasing runs the registered shutdowns. The test still owns both engines, so they remain
    // valid objects, but they have to refuse work as if they had never been initialized.
    socket_->ReleaseDisposables();
    tavrin::test::CapturedWarnings warnings;
    EXPECT_FALSE(engine->TryStartHandshake(&hello)) << "shut down";
    EXPECT_TRUE(warnings.Contains("Connection needs to be initialized"));
}

TEST_F(OpenSslDtlsHandlerFactoryTest, AnEngineThatCannotBeInitializedIsNeverHandedOut) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // Pairs the certificate of one identity with the key of another. Both parts are valid on their
    // own, so the failure comes only when the engine is initialized with them.
    struct BrokenIdentity : tavrin::crypto::ITlsCertificateAndRsaKey {
        std::shared_ptr<const tavrin::crypto::ITlsCertificate> GetTlsCertificate() const override {
            return DtlsTestIdentities::First()->GetTlsCertificate();
        }
        std::shared_ptr<const tavrin::crypto::IRsaKey> GetRsaKey() const override {
            return DtlsTestIdentities::Second()->GetRsaKey();
        }
        const std::vector<unsigned char>& GetCertificateMessageDigest() const override { return digest; }
        // Has to be a member, since GetCertificateMessageDigest returns a reference to it.
        std::vector<unsigned char> digest;
    };
    tavrin::test::CapturingLogSink sink;
    EXPECT_EQ(services_.openSslDtlsHandlerFactory->CreateOpenSslDtlsHandler(
                  false, std::make_shared<BrokenIdentity>(), pair_, socket_, std::nullopt, services_.logger),
              nullptr);
    EXPECT_TRUE(sink.Contains("Unable to initialize OpenSslDtlsHandler as server for ["));
    // The shutdown may be registered only after initialization succeeded; otherwise the socket
    // would keep a dead engine.
    EXPECT_EQ(socket_->GetDisposableCount(), 0u) << "nothing tied to the socket";
}

TEST_F(OpenSslDtlsHandlerFactoryTest, NoEngineBeforeTheTlsEnvironmentIsInitialized) {
    // The expired weak pointer is accepted by the constructor, which sits outside the try block.
    // The check is due when an engine is requested, and it throws instead of returning null as a
    // failed initialization does.
    const OpenSslDtlsHandlerFactory factory(std::weak_ptr<const tavrin::crypto::OpenSslSystemContext>(),
                                            DtlsTestIdentities::Utilities(), services_.bufferFactory,
                                            services_.disposableFactory);
    try {
        factory.CreateOpenSslDtlsHandler(true, DtlsTestIdentities::First(), pair_, socket_, std::nullopt,
                                         services_.logger);
        ADD_FAILURE();
    } catch (const std::exception& exception) {
        EXPECT_NE(std::string(exception.what())
                      .find("DtlsMessageHandler shouldn't be created if the OpenSslSystemContext hasn't been "
                            "initialized."),
                  std::string::npos);
    }
    EXPECT_EQ(socket_->GetDisposableCount(), 0u);
}

// Follows the ownership: once the caller lets go, the socket's registration is the only thing that
// keeps the engine alive, and it must end with the socket. The network is still alive at that
// point, so the engine must not hang on it.
TEST_F(OpenSslDtlsHandlerFactoryTest, ReleasingTheShutdownAfterTheSocketIsGoneDoesNothing) {
    auto engine = services_.openSslDtlsHandlerFactory->CreateOpenSslDtlsHandler(
        true, DtlsTestIdentities::First(), pair_, socket_, std::nullopt, services_.logger);
    std::weak_ptr<IOpenSslDtlsHandler> weak = engine;
    engine.reset();
    EXPECT_FALSE(weak.expired()) << "the socket's registration keeps the engine";
    socket_.reset();
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
