/*
 * Checks the registry that ties the media sections of an SDP description to sockets: it files ICE
 * usernames and passwords per socket and sets up the STUN and DTLS managers. Tests parse short
 * descriptions, pair their sections with one fake socket, call the registry and read the result
 * back from real password and manager collections. Registration runs on the socket's fake
 * dispatcher, inline or queued until RunAll. A registered username lives as long as the section
 * objects that carry it, so the order in which the tests drop their references matters.
 */
#include "Webrtc/SdpRegistry.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Dtls/IDtlsMessageHandlerManager.h"
#include "Protocol/Stun/StunConnectionManagerFactory.h"
#include "Protocol/Stun/StunPasswordManager.h"
#include "Protocol/Stun/StunPasswordManagerFactory.h"
#include "Protocol/Stun/StunServerManagerFactory.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "Webrtc/WebrtcManagersBySocketId.h"

#include "../SharedUdpTestDoubles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace {

using protocol::stun::StunLocalRemoteType;

// Handles no message; the tests only care whether a manager is filed for a socket.
class IdleDtlsManager : public protocol::dtls::IDtlsMessageHandlerManager {
public:
    void Initialize(bool, const std::shared_ptr<const protocol::dtls::IDtlsMediaDescription>&) override {}
    bool TryHandleMessage(const memory::Buffer2View<const uint8_t*>&,
                          const std::shared_ptr<network::ISocketReaderWriter>&,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        return false;
    }
    void CloseResponseMonitors() override {}
};

// Records the local section each DTLS manager was made for.
class RecordingDtlsManagerFactory : public WebrtcManagersBySocketId::DtlsMessageHandlerManagers::Factory {
public:
    // Each call adds one entry, so the size of the list shows how many managers were made, and the
    // entry itself shows for which section.
    std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager> CreateManager(
        const network::SocketId&, const std::shared_ptr<const protocol::dtls::IDtlsMediaDescription>& media,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>&,
        const std::shared_ptr<const protocol::dtls::IDtlsIceConnections>&,
        const std::shared_ptr<network::ITimerFactory>&, const std::shared_ptr<logging::Logger>&) const override {
        created.push_back(media);
        return std::make_shared<IdleDtlsManager>();
    }
    // These are strong references, and a SectionView holds its section in turn, so a recorded
    // section stays alive as long as this factory does.
    mutable std::vector<std::shared_ptr<const protocol::dtls::IDtlsMediaDescription>> created;
};

// Stands for a section in the DTLS layer; remembers which section it stands for.
class SectionView : public protocol::dtls::IDtlsMediaDescription {
public:
    explicit SectionView(std::shared_ptr<protocol::sdp::SdpMedia> media) : media(std::move(media)) {}
    // The answers from here on are fixed: no role, no fingerprints and no username. The tests use
    // a view only to find the section behind it.
    bool TryGetSetupRole(protocol::dtls::DtlsSetupRole*) const override { return false; }
    size_t GetCryptoAttributeCount() const override { return 0; }
    bool UsesSecureRtpProfile() const override { return true; }
    std::vector<protocol::dtls::DtlsFingerprint> GetFingerprints() const override { return {}; }
    std::vector<protocol::dtls::DtlsFingerprint> GetSessionFingerprints() const override { return {}; }
    bool TryGetIceUsernameFragment(std::string*) const override { return false; }
    void AddDisposableRegistration(std::unique_ptr<disposable::IDisposable>) override {}
    void Print(std::ostream* stream) const override { *stream << "SectionView"; }
    std::shared_ptr<protocol::sdp::SdpMedia> media;
};

// Everything but the DTLS managers is real. passwords_ is also handed to managers_, so
// KnownPassword sees exactly what the registry files through managers_.
class SdpRegistryTest : public testing::Test {
protected:
    SdpRegistryTest() {
        const auto& t = threading_;
        passwords_ = std::make_shared<protocol::stun::StunPasswordManagersBySocketId>(
            std::make_shared<protocol::stun::StunPasswordManagerFactory>(t.eventHandlerFactory, t.disposableFactory),
            t.disposableFactory);
        managers_ = std::make_shared<WebrtcManagersBySocketId>(
            passwords_, nullptr,
            std::make_shared<WebrtcManagersBySocketId::StunConnectionManagers>(
                std::make_shared<protocol::stun::StunConnectionManagerFactory>(t.eventHandlerFactory,
                                                                               t.disposableFactory),
                t.disposableFactory),
            std::make_shared<WebrtcManagersBySocketId::StunServerManagers>(
                std::make_shared<protocol::stun::StunServerManagerFactory>(t.eventHandlerFactory, t.disposableFactory),
                t.disposableFactory),
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            std::make_shared<WebrtcManagersBySocketId::DtlsMessageHandlerManagers>(dtlsFactory_, t.disposableFactory));
        SdpRegistry::DtlsAdapters adapters;
        // Wraps each section in a view, so that a test can cast a recorded entry back and compare
        // the section inside it.
        adapters.media = [](const std::shared_ptr<protocol::sdp::SdpMedia>& media) {
            return std::make_shared<SectionView>(media);
        };
        // The 100 milliseconds at the end limit how long a registration may be waited for. The
        // test with the queued dispatcher uses them up in full, so a larger value makes it slower.
        registry_ = std::make_shared<SdpRegistry>(std::make_shared<threading::ThreadSafeDispatchingDisposableFactory>(
                                                      t.disposableFactory, t.dispatcherFactory),
                                                  t.dispatcherFactory, t.futureFactory, nullptr, nullptr, adapters,
                                                  std::chrono::milliseconds(100));
        // Registration work then runs inline and its result is there when the call returns. The
        // budget test switches this off.
        socket_->dispatcher.onDispatcher = true;
        // Creates the password managers that KnownPassword looks up. The returned handle is stored
        // so that they last as long as the fixture.
        registrations_.push_back(passwords_->AddPasswordManagers(socket_->GetSocketId()));
    }

    // Builds the text of one section. An empty username or password leaves its attribute out
    // altogether instead of writing it without a value, and extra has to bring its own line end.
    static std::string Section(const std::string& media, const std::string& ufrag, const std::string& pwd,
                               const std::string& extra = "") {
        std::string text = "m=" + media + " 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=sendrecv\n";
        if (!ufrag.empty()) {
            text += "a=ice-ufrag:" + ufrag + "\n";
        }
        if (!pwd.empty()) {
            text += "a=ice-pwd:" + pwd + "\n";
        }
        return text + extra;
    }

    // Puts the session lines that SDP requires in front of the sections. A text that fails to
    // parse is reported, but the null is still returned, because ASSERT cannot be used in a
    // function with a return value.
    std::shared_ptr<protocol::sdp::Sdp> Description(const std::string& sections) {
        auto sdp = sdp_.Read("v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n" + sections);
        EXPECT_NE(sdp, nullptr);
        return sdp;
    }

    // Every section of the description on the given sockets, in order.
    static protocol::sdp::SdpMediaAndSocketsCollection OnSockets(
        const std::shared_ptr<protocol::sdp::Sdp>& sdp,
        const std::vector<std::shared_ptr<network::ISocketReaderWriter>>& sockets) {
        protocol::sdp::SdpMediaAndSocketsCollection collection;
        for (const auto& media : sdp->GetSdpMedias()) {
            auto container = std::make_shared<protocol::sdp::SdpMediaContainer>();
            // The container shares ownership of the section, so a collection keeps its sections
            // and their usernames alive until it is cleared. The socket list may be empty, which
            // is enough for tests that only compare counts.
            container->media = media;
            collection.mediaAndSockets.push_back({container, sockets});
        }
        return collection;
    }

    std::string KnownPassword(StunLocalRemoteType side, const std::string& username) {
        std::shared_ptr<protocol::stun::StunPasswordManager> manager;
        EXPECT_TRUE(passwords_->TryGetPasswordManager(socket_->GetSocketId(), side, &manager));
        std::string password;
        return manager->TryGetPassword(username, &password) ? password : "<none>";
    }

    tavrin::test::ThreadingTestServices threading_;
    protocol::sdp::test::SdpCodecTestSupport sdp_;
    std::shared_ptr<RecordingDtlsManagerFactory> dtlsFactory_ = std::make_shared<RecordingDtlsManagerFactory>();
    std::shared_ptr<protocol::stun::StunPasswordManagersBySocketId> passwords_;
    std::shared_ptr<const WebrtcManagersBySocketId> managers_;
    std::shared_ptr<SdpRegistry> registry_;
    std::shared_ptr<test::FakeSocket> socket_ = std::make_shared<test::FakeSocket>(5000);
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("SdpRegistryTest", boost::none, true);
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
};

TEST_F(SdpRegistryTest, SectionsOfOneDescriptionShareAUsernameThatLivesWithThem) {
    auto sdp = Description(Section("audio", "ufragA", "passwordA1234567890123") +
                           Section("video", "ufragA", "passwordA1234567890123"));
    auto collection = OnSockets(sdp, {socket_});
    // The same username with the same password in two sections of one description is no conflict.
    EXPECT_TRUE(registry_->TryRegisterLocalSdp(sdp, nullptr, collection, managers_, logger_));
    EXPECT_EQ(KnownPassword(StunLocalRemoteType::kLocal, "ufragA"), "passwordA1234567890123");
    // Filing a local username leaves the remote side of the same socket untouched.
    EXPECT_EQ(KnownPassword(StunLocalRemoteType::kRemote, "ufragA"), "<none>");

    // Held by both sections: the first alone going keeps it.
    auto second = sdp->GetSdpMedias().at(1);
    // The containers in the collection own the sections too, so it has to go before dropping a
    // section pointer can have any effect.
    collection = {};
    auto first = sdp->GetSdpMedias().at(0);
    // The description is another owner. After this line, first and second are the only references
    // the test still holds.
    sdp.reset();
    first.reset();
    // Lets any queued removal run before the check. Otherwise a password that is still found might
    // merely be one whose removal is pending.
    socket_->dispatcher.RunAll();
    EXPECT_EQ(KnownPassword(StunLocalRemoteType::kLocal, "ufragA"), "passwordA1234567890123");
    second.reset();
    socket_->dispatcher.RunAll();
    EXPECT_EQ(KnownPassword(StunLocalRemoteType::kLocal, "ufragA"), "<none>");
}

// A username can be shared only within one description and only with the same password. The second
// row shows that even an identical password is refused when an earlier description that is still
// alive holds the name.
TEST_F(SdpRegistryTest, AUsernameTheSocketKnowsOtherwiseIsRefused) {
    struct Row {
        const char* name;
        std::string sections;
        bool earlierDescription;
    };
    const std::vector<Row> rows = {
        {"another password in the same description",
         Section("audio", "ufragB", "passwordB1234567890123") + Section("video", "ufragB", "otherPassword123456789"),
         false},
        {"the same password from an earlier description", Section("audio", "ufragB", "passwordB1234567890123"), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::shared_ptr<protocol::sdp::Sdp> earlier;
        // The first row needs no earlier description, since its audio and video sections
        // contradict each other.
        if (row.earlierDescription) {
            earlier = Description(Section("audio", "ufragB", "passwordB1234567890123"));
            auto collection = OnSockets(earlier, {socket_});
            ASSERT_TRUE(registry_->TryRegisterLocalSdp(earlier, nullptr, collection, managers_, logger_));
        }
        auto sdp = Description(row.sections);
        auto collection = OnSockets(sdp, {socket_});
        EXPECT_FALSE(registry_->TryRegisterLocalSdp(sdp, nullptr, collection, managers_, logger_));
        // The refused call does not replace what was filed first: the audio section's password in
        // the first row, the earlier description's in the second.
        EXPECT_EQ(KnownPassword(StunLocalRemoteType::kLocal, "ufragB"), "passwordB1234567890123");
        // Both rows use the same username, so every owner of a section is dropped here and the
        // removals are run. Otherwise the first row would leave a conflict behind for the next.
        sdp.reset();
        collection = {};
        earlier.reset();
        socket_->dispatcher.RunAll();
        EXPECT_EQ(KnownPassword(StunLocalRemoteType::kLocal, "ufragB"), "<none>");
    }
}

TEST_F(SdpRegistryTest, ARegistrationThatMissesTheBudgetFailsAndStillRunsLater) {
    // The work is now queued instead of run inline. Nothing runs the queue during the call, so the
    // wait ends after 100 milliseconds and the call returns false.
    socket_->dispatcher.onDispatcher = false;
    auto sdp = Description(Section("audio", "ufragC", "passwordC1234567890123"));
    auto collection = OnSockets(sdp, {socket_});
    EXPECT_FALSE(registry_->TryRegisterLocalSdp(sdp, nullptr, collection, managers_, logger_));
    EXPECT_EQ(socket_->dispatcher.Queued(), 1u);
    // The sections are still owned by sdp and collection, so the late registration takes effect
    // although its caller was already told that it failed.
    socket_->dispatcher.RunAll();
    EXPECT_EQ(KnownPassword(StunLocalRemoteType::kLocal, "ufragC"), "passwordC1234567890123");
}

// Mismatched counts or media types are errors of the caller and throw, unlike a refused username,
// which returns false.
TEST_F(SdpRegistryTest, InconsistentInputThrowsBeforeAnythingIsRegistered) {
    auto two = Description(Section("audio", "ufragD", "passwordD1234567890123") +
                           Section("video", "ufragE", "passwordE1234567890123"));
    auto three = Description(Section("audio", "ufragX", "passwordX1234567890123") +
                             Section("audio", "ufragX", "passwordX1234567890123") +
                             Section("audio", "ufragX", "passwordX1234567890123"));
    auto swapped = Description(Section("audio", "ufragX", "passwordX1234567890123") +
                               Section("audio", "ufragX", "passwordX1234567890123"));
    struct Row {
        const char* expected;
        protocol::sdp::SdpMediaAndSocketsCollection collection;
    };
    // In the first row two sections meet three entries. In the second the counts agree at two, but
    // the second section is video in the description and audio in the collection.
    const std::vector<Row> rows = {
        {"The number of active media sections in the SDP [2] isn't equal to the number of sections in the input "
         "media type to sockets [3]",
         OnSockets(three, {socket_})},
        {"Media type [video] has to match media type in array [audio], but it didn't.", OnSockets(swapped, {socket_})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        try {
            registry_->TryRegisterLocalSdp(two, nullptr, row.collection, managers_, logger_);
            ADD_FAILURE() << "accepted";
        } catch (const system::TavrinException& e) {
            EXPECT_NE(std::string(e.what()).find(row.expected), std::string::npos) << e.what();
        }
    }
    // This username belongs to the video section, the one whose type clashes in the second row.
    EXPECT_EQ(KnownPassword(StunLocalRemoteType::kLocal, "ufragE"), "<none>");

    // The three-way check before media streams are built.
    std::vector<protocol::sdp::SdpMediaAndIceCredentials> credentials(3);
    // All three entries point to the same section, because the check below is only about their
    // number.
    for (auto& entry : credentials) {
        entry.media = two->GetSdpMedias().at(0);
    }
    // Without any credentials the call returns true at once, even though two sections do not match
    // three entries. The count check applies only when there are usernames to set up.
    EXPECT_TRUE(registry_->TryInitializeConnectionManagersWithUsernames(two, {}, OnSockets(three, {}), nullptr));
    try {
        // Sections and socket entries agree at two here, so the three credentials alone cause the
        // failure.
        registry_->TryInitializeConnectionManagersWithUsernames(two, credentials, OnSockets(two, {}), nullptr);
        ADD_FAILURE() << "accepted";
    } catch (const system::TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find("The number of active media sections in the SDP [2] has to match the "
                                             "number of sections in the input media type to sockets [2] and the input "
                                             "local media to usernames [3], but it didn't"),
                  std::string::npos)
            << e.what();
    }
}

// CreateManagers is not called in this test, so the socket has no DTLS manager. The remote side
// needs one and throws, naming the socket.
TEST_F(SdpRegistryTest, RemoteSideNeedsTheSocketsDtlsManagerAndSkipsMasterSlaveSections) {
    auto sdp = Description(Section("audio", "ufragF", "passwordF1234567890123"));
    auto collection = OnSockets(sdp, {socket_});
    std::ostringstream id;
    socket_->GetSocketId().Print(&id);
    try {
        registry_->TryRegisterRemoteSdp(sdp, nullptr, collection, managers_, logger_);
        ADD_FAILURE() << "accepted";
    } catch (const system::TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find("We need to be able to get dtls message handler for [" + id.str() + "]"),
                  std::string::npos)
            << e.what();
    }
    // A section that ends in the master connection is neither registered nor set up for DTLS.
    auto masterSlave = Description(Section("audio", "", "", "a=x-sdp-origination:masterSlave\n"));
    // The socket still has no DTLS manager, so success shows that the section was passed over
    // before the lookup. It carries no ICE credentials either.
    EXPECT_TRUE(
        registry_->TryRegisterRemoteSdp(masterSlave, nullptr, OnSockets(masterSlave, {socket_}), managers_, logger_));
}

TEST_F(SdpRegistryTest, CreateManagersFilesEachSocketOnceAndUndoesAFailedCall) {
    auto sdp = Description(Section("audio", "ufragU", "passwordU1234567890123") +
                           Section("video", "ufragU", "passwordU1234567890123"));
    std::unordered_map<network::SocketId, std::vector<std::shared_ptr<protocol::sdp::SdpMediaContainer>>> map;
    for (const auto& media : sdp->GetSdpMedias()) {
        auto container = std::make_shared<protocol::sdp::SdpMediaContainer>();
        container->media = media;
        // Both sections go under the one socket id, as when audio and video share a socket.
        map[socket_->GetSocketId()].push_back(container);
    }
    auto collection = std::make_shared<protocol::stun::StunConnectionCollection>(threading_.eventHandlerFactory);
    // The returned handle keeps the new managers filed; they disappear from the collections when
    // it is released.
    auto managers = registry_->CreateManagers(map, managers_, collection, nullptr, nullptr, logger_);
    // Two sections on one socket give one DTLS manager, and the next line shows that it was made
    // for the first of them.
    ASSERT_EQ(dtlsFactory_->created.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<const SectionView>(dtlsFactory_->created[0])->media, sdp->GetSdpMedias().at(0));
    std::shared_ptr<protocol::stun::StunConnectionManager> stun;
    EXPECT_TRUE(managers_->stunConnectionManagersBySocketId->TryGetManager(socket_->GetSocketId(), &stun));

    // The first call's managers are still filed for this socket, so a second call for it throws.
    EXPECT_THROW(registry_->CreateManagers(map, managers_, collection, nullptr, nullptr, logger_),
                 system::TavrinException);
    // Releasing the first handle must empty both collections. An entry left behind by the failed
    // second call would still be found by the lookups below.
    managers.reset();
    std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager> dtls;
    EXPECT_FALSE(managers_->dtlsMessageHandlerManagersBySocketId->TryGetManager(socket_->GetSocketId(), &dtls));
    EXPECT_FALSE(managers_->stunConnectionManagersBySocketId->TryGetManager(socket_->GetSocketId(), &stun));
    // An empty map is no error: the caller still gets a handle that is not null.
    EXPECT_TRUE(registry_->CreateManagers({}, managers_, collection, nullptr, nullptr, logger_) != nullptr);
}

}  // namespace
}  // namespace webrtc
}  // namespace tavrin
