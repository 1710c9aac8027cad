// The DTLS views of real description sections and of a socket's STUN connections.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/Endpoint.h"
#include "Protocol/Dtls/SdpDtlsMediaDescription.h"
#include "Protocol/Dtls/StunDtlsIceConnections.h"
#include "Protocol/Stun/StunCandidate.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gtest/gtest.h>
#include <boost/asio/ip/udp.hpp>

#include <sstream>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace {

// The three fingerprints have no byte in common at the same place and differ in length (20, 32 and
// 64 bytes), so a mix-up between them shows at once.
const std::string kSha1 = "01:02:03:04:05:06:07:08:09:0A:0B:0C:0D:0E:0F:10:11:12:13:14";
const std::string kSha256 =
    "A0:A1:A2:A3:A4:A5:A6:A7:A8:A9:AA:AB:AC:AD:AE:AF:B0:B1:B2:B3:B4:B5:B6:B7:B8:B9:BA:BB:BC:BD:BE:BF";
const std::string kSha512 =
    "10:11:12:13:14:15:16:17:18:19:1A:1B:1C:1D:1E:1F:20:21:22:23:24:25:26:27:28:29:2A:2B:2C:2D:2E:2F:30:31:32:33:34:35:"
    "36:37:38:39:3A:3B:3C:3D:3E:3F:40:41:42:43:44:45:46:47:48:49:4A:4B:4C:4D:4E:4F";
// Joined from kSha256 when the program starts, so kSha256 must stay above it; constants in one
// source file are initialized from top to bottom. The ufrag and the fingerprint here belong to the
// session, before any m= line.
const std::string kSession =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=ice-ufrag:sessionufrag\r\n"
    "a=fingerprint:sha-256 " +
    kSha256 + "\r\n";
// Has its own ufrag, setup role and two fingerprints, none of them equal to the session's. The
// hash names are written in different case, and the test below expects each back as spelled here.
const std::string kSecureSection =
    "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:111 opus/48000/2\r\n"
    "a=ice-ufrag:mediaufrag\r\na=setup:passive\r\n"
    "a=fingerprint:SHA-1 " +
    kSha1 + "\r\na=fingerprint:sha-512 " + kSha512 + "\r\n";
// The counterpart: no ufrag, setup or fingerprint line of its own, but two crypto lines, so it
// shows what falls back to the session and what does not.
const std::string kPlainSection =
    "m=video 9 RTP/AVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 VP8/90000\r\n"
    "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz\r\n"
    "a=crypto:2 AES_CM_128_HMAC_SHA1_32 inline:WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz\r\n";

// Adds one to the caller's counter when it is disposed or destroyed, whichever comes first. The
// counter is not owned and must outlive the object.
class CountingDisposable final : public disposable::IDisposable {
public:
    explicit CountingDisposable(int* disposals) : disposals_(disposals) {}
    // Counts an object that is simply dropped, so the tests need not know whether its holder calls
    // Dispose or only deletes it.
    ~CountingDisposable() override { Dispose(); }
    // There is nothing to copy: a second object with the same counter would count one registration
    // twice.
    std::unique_ptr<disposable::IDisposable> Clone() const override { return nullptr; }
    void Dispose() override {
        // Clearing the pointer marks the object as disposed, so Dispose followed by the destructor
        // adds one and not two.
        if (disposals_ != nullptr) {
            ++*disposals_;
            disposals_ = nullptr;
        }
    }

private:
    // Null once the disposal has been counted.
    int* disposals_;
};

TEST(SdpDtlsMediaDescriptionTest, ReadsTheSectionsOwnLinesAndFallsBackToTheSessionForTheUfrag) {
    const sdp::test::SdpCodecTestSupport codec;
    // The order of the parts fixes the indexes used below: section 0 is the secure one, section 1
    // the plain one.
    const auto sdp = codec.Read(kSession + kSecureSection + kPlainSection);
    ASSERT_NE(sdp, nullptr);
    const SdpDtlsSessionDescription session(sdp);
    const auto sections = session.GetMediaDescriptions();
    ASSERT_EQ(sections.size(), 2u);

    // Starts with a role that the text does not contain, so kPassive can only come from the call.
    DtlsSetupRole role = DtlsSetupRole::kHoldconn;
    ASSERT_TRUE(sections[0]->TryGetSetupRole(&role));
    EXPECT_EQ(role, DtlsSetupRole::kPassive);
    EXPECT_TRUE(sections[0]->UsesSecureRtpProfile());
    EXPECT_EQ(sections[0]->GetCryptoAttributeCount(), 0u);
    const auto own = sections[0]->GetFingerprints();
    // Two and not three: the session's sha-256 fingerprint is not mixed into the section's own
    // list.
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].hashFunction, "SHA-1");
    EXPECT_EQ(own[0].fingerprint, kSha1);
    EXPECT_EQ(own[1].hashFunction, "sha-512");
    EXPECT_EQ(own[1].fingerprint, kSha512);
    std::string ufrag;
    ASSERT_TRUE(sections[0]->TryGetIceUsernameFragment(&ufrag));
    // The section's own ufrag wins over the session's, which is present too.
    EXPECT_EQ(ufrag, "mediaufrag");

    // The first call left kPassive here. Setting the value again lets the check after the failed
    // call show that it did not touch the out-parameter.
    role = DtlsSetupRole::kHoldconn;
    EXPECT_FALSE(sections[1]->TryGetSetupRole(&role));
    EXPECT_EQ(role, DtlsSetupRole::kHoldconn);
    EXPECT_FALSE(sections[1]->UsesSecureRtpProfile());
    EXPECT_EQ(sections[1]->GetCryptoAttributeCount(), 2u);
    // Unlike the ufrag, fingerprints do not fall back: the session's are to be had only through
    // GetSessionFingerprints.
    EXPECT_TRUE(sections[1]->GetFingerprints().empty());
    // The string still holds "mediaufrag" from section 0, so the next check also proves that the
    // fallback wrote to it.
    ASSERT_TRUE(sections[1]->TryGetIceUsernameFragment(&ufrag));
    EXPECT_EQ(ufrag, "sessionufrag");

    // The session's list is the same from the session and from both sections, including the one
    // that has fingerprints of its own.
    for (const auto& fingerprints : {session.GetSessionFingerprints(), sections[0]->GetSessionFingerprints(),
                                     sections[1]->GetSessionFingerprints()}) {
        ASSERT_EQ(fingerprints.size(), 1u);
        EXPECT_EQ(fingerprints[0].hashFunction, "sha-256");
        EXPECT_EQ(fingerprints[0].fingerprint, kSha256);
    }
}

TEST(SdpDtlsMediaDescriptionTest, RegistrationsLiveAsLongAsTheSection) {
    const sdp::test::SdpCodecTestSupport codec;
    // Not const, since the test drops the description halfway through.
    auto sdp = codec.Read(kSession + kSecureSection);
    ASSERT_NE(sdp, nullptr);
    SdpDtlsMediaDescription view(sdp->GetSdpMedias().front());
    int disposals = 0;
    view.AddDisposableRegistration(std::make_unique<CountingDisposable>(&disposals));
    EXPECT_EQ(disposals, 0);
    // Releases the test's only reference to the description. The count can reach 1 here only if
    // the view does not keep the section alive.
    sdp.reset();
    EXPECT_EQ(disposals, 1);
    // A view that outlives its section reads as empty and drops what it is given.
    std::string ufrag;
    EXPECT_FALSE(view.TryGetIceUsernameFragment(&ufrag));
    EXPECT_TRUE(view.GetFingerprints().empty());
    EXPECT_FALSE(view.UsesSecureRtpProfile());
    // With no section left to hold it, the registration is disposed within the call, which takes
    // the count from 1 to 2.
    view.AddDisposableRegistration(std::make_unique<CountingDisposable>(&disposals));
    EXPECT_EQ(disposals, 2);
}

class StunDtlsIceConnectionsTest : public ::testing::Test {
protected:
    static std::shared_ptr<network::Endpoint> Endpoint(uint16_t port) {
        return std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port));
    }

    // Builds a connection from the local port 5000 to the given remote port, without registering
    // it anywhere. The address pair takes the remote endpoint first and the local one second;
    // lookups in the tests use the same order.
    std::shared_ptr<stun::StunConnection> Connection(
        uint16_t remotePort, bool localDisabled,
        const std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>& components) {
        sdp::IceCredentials local;
        local.isSet = true;
        local.username = "local";
        // A recognizable text that one test searches for in the printed connection.
        local.password = "secretpassword";
        // Comes out again as IsLocalStunDisabled on the DTLS view.
        local.disabled = localDisabled;
        const auto candidate = std::make_shared<stun::StunCandidate>(
            stun::StunCandidateOrigin::kNetwork, sdp::SdpCandidateAttributeCandidateType::kHost, components, local,
            sdp::IceCredentials(), Endpoint(remotePort), 1);
        return std::make_shared<stun::StunConnection>(
            stun::StunMessageTime(), candidate, socketId_,
            std::make_shared<network::SenderReceiverSocketAddressPair>(Endpoint(remotePort), Endpoint(5000)),
            stun::StunRequestMessageTrackerFactory().CreateStunRequestMessageTracker(), events_);
    }

    // The members below are built in the order of their declaration and each uses earlier ones:
    // the event factory takes the disposables, the manager takes the socket id and both factories,
    // and the adapter takes the manager. Moving one up would hand an unfinished member to another.
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<const event::EventHandlerFactory> events_ =
        std::make_shared<const event::EventHandlerFactory>(disposables_);
    // The same port as the local endpoint in Connection.
    const network::SocketId socketId_{network::ProtocolType::kUdp, network::Port(5000)};
    const std::shared_ptr<stun::StunConnectionManager> manager_ = std::make_shared<stun::StunConnectionManager>(
        socketId_, std::make_shared<stun::StunConnectionCollection>(events_), disposables_, events_);
    StunDtlsIceConnections connections_{manager_};
};

TEST_F(StunDtlsIceConnectionsTest, FindsARegisteredPairByItsAddresses) {
    std::unique_ptr<disposable::IDisposable> registration;
    // The registration handed back keeps the pair in the manager; the test ends it further down by
    // resetting it. The component is RTCP and STUN is disabled, while the other test uses RTP and
    // enabled STUN, so between them a fixed answer would fail.
    ASSERT_TRUE(manager_->TryRegisterStunConnection(
        Connection(6000, true, {sdp::SdpCandidateAttributeComponentIdType::kRtcp}), &registration));

    std::shared_ptr<IDtlsIceConnection> found;
    // The endpoints are new objects, so the pair is found by its address values and not by
    // pointer.
    ASSERT_TRUE(connections_.TryGetConnection(network::SenderReceiverSocketAddressPair(Endpoint(6000), Endpoint(5000)),
                                              &found));
    ASSERT_NE(found, nullptr);
    const auto pair = found->GetAddressPair();
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->GetRemoteEndpoint()->GetPort(), network::Port(6000));
    EXPECT_EQ(pair->GetLocalEndpoint()->GetPort(), network::Port(5000));
    EXPECT_EQ(found->GetComponentIds(), std::vector<IceComponentId>{IceComponentId::kRtcp});
    EXPECT_TRUE(found->IsLocalStunDisabled());
    // No round trip has been verified on this connection, which is reported as an empty value
    // rather than as zero.
    EXPECT_FALSE(found->GetLastVerifiedRoundTripTime().has_value());
    std::ostringstream printed;
    found->Print(&printed);
    // Printing a connection must not put the ICE password into the output.
    EXPECT_EQ(printed.str().find("secretpassword"), std::string::npos) << printed.str();

    // Another remote port, or a pair that is gone, is not found; the out-parameter stays.
    std::shared_ptr<IDtlsIceConnection> other = found;
    // The local endpoint is the registered one; the remote port alone differs and is enough to
    // miss.
    EXPECT_FALSE(connections_.TryGetConnection(network::SenderReceiverSocketAddressPair(Endpoint(6001), Endpoint(5000)),
                                               &other));
    EXPECT_EQ(other, found);
    // Ends the registration. The test still holds the connection through found, but that does not
    // keep the pair findable.
    registration.reset();
    EXPECT_FALSE(connections_.TryGetConnection(network::SenderReceiverSocketAddressPair(Endpoint(6000), Endpoint(5000)),
                                               &other));
}

TEST_F(StunDtlsIceConnectionsTest, AFinishedHandshakeRaisesTheNewPairUntilTheListenerDeclines) {
    std::vector<std::shared_ptr<IDtlsIceConnection>> raised;
    bool keep = true;
    // The handler's return value decides whether it stays registered. It refers to raised and
    // keep, which are declared before the registration and so outlive it.
    const auto registration =
        connections_.RegisterNewConnectionEventHandler([&](const std::shared_ptr<IDtlsIceConnection>& connection,
                                                           const std::shared_ptr<network::ISocketReaderWriter>&) {
            // Recorded before the answer is given, so the call that declines is counted as well.
            raised.push_back(connection);
            return keep;
        });
    const auto first = Connection(6000, false, {sdp::SdpCandidateAttributeComponentIdType::kRtp});
    // The handler ignores its socket argument, so none is needed here.
    manager_->SignalHandshakeFinish(first, nullptr);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0]->GetAddressPair(), *first->TryGetSenderReceiverSocketAddressPair());
    EXPECT_FALSE(raised[0]->IsLocalStunDisabled());
    EXPECT_EQ(raised[0]->GetComponentIds(), std::vector<IceComponentId>{IceComponentId::kRtp});
    keep = false;
    // The pair on port 6001 is still raised, and the handler answers false to it. The one on 6002
    // then finds no listener, which leaves two entries and not three.
    manager_->SignalHandshakeFinish(Connection(6001, false, {}), nullptr);
    manager_->SignalHandshakeFinish(Connection(6002, false, {}), nullptr);
    EXPECT_EQ(raised.size(), 2u);
}

}  // namespace
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
