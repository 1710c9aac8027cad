/*
 * Tests the manager that stores finished DTLS contexts by address pair and tells listeners about
 * them. Adding a context first looks for an ICE connection with that pair to decide which
 * components hear of it, and the context is stored whether or not a listener is told. Failures
 * travel through a separate registration and need no stored context. The manager also answers,
 * through a future, which media sections expect a handshake once the local description is known.
 */
#include "Dtls/DtlsContextManager.h"

#include "CommonTest/SettableTimeProvider.h"
#include "ProtocolTest/DtlsTestServices.h"
#include "ProtocolTest/FakeDtlsIceConnections.h"
#include "ProtocolTest/FakeDtlsMediaDescription.h"
#include "ProtocolTest/InMemoryNetwork.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {
namespace {

// The member order matters: manager_ is built from services_ and iceConnections_, and local_ from
// network_. Because registrations_ is declared after manager_, it is destroyed before the fixture
// lets go of the manager.
class DtlsContextManagerTest : public ::testing::Test {
protected:
    // Makes a pair whose remote end is a new socket on the given port and whose local end is
    // always port 5000. Different remote ports therefore give different pairs, which the manager
    // keeps apart.
    std::shared_ptr<network::SenderReceiverSocketAddressPair> Pair(uint16_t remotePort) {
        return std::make_shared<network::SenderReceiverSocketAddressPair>(
            network_->CreateSocket(remotePort)->GetLocalEndpoint(), local_->GetLocalEndpoint());
    }

    // Stores a context with no keying material, since these tests look only at storage and
    // announcements. The profile argument serves as a label to recognise the context by, which is
    // why it may be a text such as "first" that is not in the offered list. Disposing the result
    // removes the context.
    std::unique_ptr<disposable::IDisposable> Add(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                                                 const std::string& profile = "SRTP_AES128_CM_SHA1_80") {
        return manager_->AddContext(pair, nullptr, std::make_shared<const tavrin::crypto::TlsCertificateManager>(),
                                    {"SRTP_AES128_CM_SHA1_80"}, std::string(profile));
    }

    // Registers a listener per component that records which components heard of which context.
    void Listen() {
        // Registration order is also the order the first test expects to find in heard_ when all
        // components are told.
        for (const IceComponentId component : {IceComponentId::kRtp, IceComponentId::kRtcp, IceComponentId::kUnknown}) {
            registrations_.push_back(manager_->RegisterDtlsHandshakeCompleteHandler(
                component, [this, component](const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                                             const std::shared_ptr<DtlsContextInformation>& context) {
                    heard_.emplace_back(component, context->GetProfile());
                    return true;
                }));
        }
    }

    DtlsTestServices services_{std::make_shared<tavrin::test::SettableTimeProvider>()};
    std::shared_ptr<FakeDtlsIceConnections> iceConnections_ = std::make_shared<FakeDtlsIceConnections>();
    std::shared_ptr<IDtlsContextManager> manager_ = services_.dtlsContextManagerFactory->CreateDtlsContextManager(
        iceConnections_, DtlsTestIdentities::First(), services_.logger);
    std::shared_ptr<InMemoryNetwork> network_ = std::make_shared<InMemoryNetwork>();
    std::shared_ptr<InMemoryDatagramSocket> local_ = network_->CreateSocket(5000);
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
    std::vector<std::pair<IceComponentId, std::string>> heard_;
};

TEST_F(DtlsContextManagerTest, AContextIsAnnouncedToTheComponentsOfItsIceConnectionOrToAll) {
    Listen();
    // No ICE connection is known for this pair, so there is nothing to narrow the audience and all
    // three components are told.
    const auto unknown = Pair(6000);
    auto first = Add(unknown, "first");
    EXPECT_EQ(heard_, (std::vector<std::pair<IceComponentId, std::string>>{{IceComponentId::kRtp, "first"},
                                                                           {IceComponentId::kRtcp, "first"},
                                                                           {IceComponentId::kUnknown, "first"}}));

    heard_.clear();
    const auto known = Pair(6001);
    iceConnections_->Add(known)->componentIds = {IceComponentId::kRtcp};
    auto second = Add(known, "second");
    EXPECT_EQ(heard_, (std::vector<std::pair<IceComponentId, std::string>>{{IceComponentId::kRtcp, "second"}}));

    heard_.clear();
    const auto silent = Pair(6002);
    // A known connection with an empty component list is not the same as an unknown one: here
    // nobody is told.
    iceConnections_->Add(silent)->componentIds = {};
    auto third = Add(silent, "third");
    EXPECT_TRUE(heard_.empty());
    std::vector<std::shared_ptr<DtlsContextInformation>> contexts;
    EXPECT_TRUE(manager_->TryGetDtlsContextInformations(&contexts));
    EXPECT_EQ(contexts.size(), 3u) << "stored all the same";
}

TEST_F(DtlsContextManagerTest, AnEqualPairReplacesItsContextAndEitherDisposableRemovesIt) {
    Listen();
    const auto pair = Pair(6000);
    // A distinct object with the same two endpoints. Replacement only works if the manager
    // compares pairs by value and not by address.
    const auto equal =
        std::make_shared<network::SenderReceiverSocketAddressPair>(pair->GetRemoteEndpoint(), pair->GetLocalEndpoint());
    auto first = Add(pair, "first");
    auto second = Add(equal, "second");
    // Three listeners hear of both additions, so 3 + 3 = 6; a replacement is announced like a new
    // context.
    EXPECT_EQ(heard_.size(), 6u) << "told again";
    std::vector<std::shared_ptr<DtlsContextInformation>> contexts;
    ASSERT_TRUE(manager_->TryGetDtlsContextInformations(&contexts));
    ASSERT_EQ(contexts.size(), 1u);
    EXPECT_EQ(contexts[0]->GetProfile(), "second");
    std::ostringstream printed;
    printed << *contexts[0];
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The printed addresses after it are left open.
    EXPECT_EQ(printed.str().rfind("DtlsContextInformation[profile=second, addressPair=", 0), 0u) << printed.str();

    // This disposable came from the replaced context, but it removes by pair and so takes the
    // second context away.
    first->Dispose();
    contexts.clear();
    // Reading returns false when nothing is stored.
    EXPECT_FALSE(manager_->TryGetDtlsContextInformations(&contexts));
    // The pair is already gone, so both this and the explicit removal below must cope with having
    // nothing left to remove.
    second.reset();
    manager_->RemoveContext(pair);
}

TEST_F(DtlsContextManagerTest, ReadingAppendsAndListenersComeOnlyForLaterContexts) {
    std::vector<std::shared_ptr<DtlsContextInformation>> contexts;
    EXPECT_FALSE(manager_->TryGetDtlsContextInformations(&contexts));
    auto first = Add(Pair(6000));
    Listen();
    // The context was added before the listeners registered, and earlier contexts are not replayed
    // to them.
    EXPECT_TRUE(heard_.empty());
    // A marker entry: one null plus one stored context makes the expected size 2, while a call
    // that cleared the vector would leave 1.
    contexts.push_back(nullptr);
    EXPECT_TRUE(manager_->TryGetDtlsContextInformations(&contexts));
    EXPECT_EQ(contexts.size(), 2u) << "appended, not cleared";
    // The number 3 names none of the three components, so registration is rejected with an
    // exception instead of creating a new listener list.
    EXPECT_THROW(manager_->RegisterDtlsHandshakeCompleteHandler(static_cast<IceComponentId>(3), {}), std::out_of_range);
}

TEST_F(DtlsContextManagerTest, FailuresAreAnnouncedWithTheirReason) {
    std::vector<std::string> reasons;
    // The handler refers to reasons, which is declared earlier and so outlives the registration.
    auto registration = manager_->RegisterDtlsHandshakeFailedHandler(
        [&reasons](const std::shared_ptr<network::SenderReceiverSocketAddressPair>&, const std::string& reason) {
            reasons.push_back(reason);
            return true;
        });
    manager_->ReportHandshakeFailure(Pair(6000), "No SRTP protection profile was negotiated");
    EXPECT_EQ(reasons, std::vector<std::string>{"No SRTP protection profile was negotiated"});
}

TEST_F(DtlsContextManagerTest, TheExpectedHandshakesFollowTheLocalDescriptionOnce) {
    const auto future = manager_->GetDtlsHandshakeExpectedFuture();
    // A zero wait only polls, which shows that the future is still open before a description
    // arrives.
    EXPECT_EQ(future->WaitFor(std::chrono::microseconds(0)), threading::FutureStatus::Timeout);
    auto description = std::make_shared<FakeDtlsSessionDescription>();
    auto dtls = std::make_shared<FakeDtlsMediaDescription>();
    auto sdes = std::make_shared<FakeDtlsMediaDescription>();
    sdes->cryptoAttributeCount = 1;
    auto plain = std::make_shared<FakeDtlsMediaDescription>();
    plain->secureRtpProfile = false;
    // One result is given per media section, in the same order. The first is left at the fake's
    // defaults and expects DTLS; a crypto attribute means the keys come from the SDP instead, and
    // a section without a secure profile needs no keys.
    description->media = {dtls, sdes, plain};
    manager_->Initialize(description);
    EXPECT_EQ(future->Get(), (std::vector<bool>{true, false, false}));
    // Computed afresh this would give a single false, so the unchanged three values prove that the
    // second call was ignored.
    description->media = {plain};
    manager_->Initialize(description);
    EXPECT_EQ(future->Get(), (std::vector<bool>{true, false, false})) << "the first answer stands";

    // Needs its own manager because the answer of the first one is already fixed.
    const auto empty = services_.dtlsContextManagerFactory->CreateDtlsContextManager(
        iceConnections_, DtlsTestIdentities::First(), services_.logger);
    empty->Initialize(std::make_shared<FakeDtlsSessionDescription>());
    // A description without media still completes the future, with an empty list; otherwise Get
    // would block here.
    EXPECT_TRUE(empty->GetDtlsHandshakeExpectedFuture()->Get().empty());
    EXPECT_EQ(empty->GetTlsCertificateAndRsaKey(), DtlsTestIdentities::First());
}

}  // namespace
}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
