/*
 * Runs real OpenSSL engines against each other in memory and checks the handshake, the exported
 * SRTP keys, retransmission, refusal of a peer, and the life cycle of an engine. Most tests
 * initialize an EnginePair and either let Run exchange flights until the handshake ends or pass
 * single flights by hand to lose, repeat or split them. The order matters throughout: initialize,
 * set the first timeout, start the handshake, pass traffic, and export keys only after completion.
 * Flights are kept as byte vectors, so tests can read record headers and play old datagrams again.
 * The last test covers the record splitter alone, without an engine.
 */
#include "DtlsEngineTestSupport.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Dtls/DtlsDatagramRecords.h"
#include "Protocol/Dtls/DtlsSrtpKeyingMaterial.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {
namespace {

using tavrin::test::CapturedWarnings;

// Both ends get a 16 byte master key and a 14 byte salt: 2 * (16 + 14) = 60.
constexpr size_t kSrtpKeyingMaterialSize = 60;

// The size of the buffer decides how much is exported. A refused export comes back as an empty
// vector, so callers can test for refusal with empty() or by comparing sizes.
std::vector<uint8_t> Export(const IOpenSslDtlsHandler& engine, size_t size) {
    const memory::BufferFactory factory;
    memory::Buffer2 material = factory.CreateBuffer2(size, size);
    if (!engine.TryCalculateSrtpKeyingMaterial(&material)) {
        return {};
    }
    return BytesOf(material);
}

// Records of a datagram: content type and body length.
std::vector<std::pair<uint8_t, size_t>> Records(const std::vector<uint8_t>& datagram) {
    std::vector<std::pair<uint8_t, size_t>> records;
    size_t offset = 0;
    while (datagram.size() - offset >= 13) {
        // A DTLS record header has 13 bytes and ends in a big-endian body length at offsets 11 and
        // 12. For example, the bytes 1 and 44 give 1 * 256 + 44 = 300, so the next record starts
        // 313 bytes further on.
        const size_t length = size_t{datagram[offset + 11]} << 8 | datagram[offset + 12];
        records.emplace_back(datagram[offset], length);
        offset += 13 + length;
    }
    return records;
}

class OpenSslDtlsHandlerTest : public ::testing::Test {
protected:
    // Runs after engines_ has been constructed but before the test body, so the call is made
    // before any engine is initialized.
    void SetUp() override { DtlsTestIdentities::SystemContext(); }

    EnginePair engines_;
};

TEST_F(OpenSslDtlsHandlerTest, CompletesInMemoryAndBothEndsExportTheSameKeyingMaterial) {
    engines_.Initialize();
    ASSERT_TRUE(engines_.initialized);
    const auto flights = engines_.Run();
    // The flights are the ClientHello, the server's certificate flight, the client's answer and
    // the server's final flight. A cookie exchange would add two more.
    ASSERT_EQ(flights.size(), 4u);
    EXPECT_TRUE(engines_.client->IsHandshakeComplete());
    EXPECT_TRUE(engines_.server->IsHandshakeComplete());
    EXPECT_FALSE(engines_.client->IsServer());
    EXPECT_TRUE(engines_.server->IsServer());

    for (const auto& engine : {engines_.client, engines_.server}) {
        EXPECT_EQ(engine->GetSrtpProfiles(), std::vector<std::string>{"SRTP_AES128_CM_SHA1_80"});
        EXPECT_EQ(engine->GetSelectedSrtpProfile(), "SRTP_AES128_CM_SHA1_80");
    }
    const auto clientMaterial = Export(*engines_.client, kSrtpKeyingMaterialSize);
    ASSERT_EQ(clientMaterial.size(), kSrtpKeyingMaterialSize);
    EXPECT_EQ(clientMaterial, Export(*engines_.server, kSrtpKeyingMaterialSize));
    // The exporter is a stream: a longer export starts with the shorter one.
    auto longer = Export(*engines_.client, 64);
    // Cuts the 64 byte export back to 60 so that the common part can be compared as a whole.
    longer.resize(kSrtpKeyingMaterialSize);
    EXPECT_EQ(longer, clientMaterial);

    std::shared_ptr<const tavrin::crypto::ITlsCertificate> peer;
    ASSERT_TRUE(engines_.server->TryGetPeerCertificate(&peer));
    size_t peerLength = 0;
    size_t ownLength = 0;
    const unsigned char* peerDer = peer->GetDerEncodedBuffer(&peerLength);
    std::shared_ptr<const tavrin::crypto::ITlsCertificate> own;
    ASSERT_TRUE(engines_.client->TryGetCertificate(&own));
    const unsigned char* ownDer = own->GetDerEncodedBuffer(&ownLength);
    // Must stop the test on a mismatch, because memcmp below reads ownLength bytes from both
    // buffers.
    ASSERT_EQ(peerLength, ownLength);
    EXPECT_EQ(0, std::memcmp(peerDer, ownDer, ownLength)) << "the server saw the client's certificate";
    std::shared_ptr<const tavrin::crypto::IRsaKey> key;
    EXPECT_TRUE(engines_.client->TryGetPrivateKey(&key));
}

// Walks each flight record by record. The size limit applies to a record with its header, not to
// the flight, since one flight may hold several records.
TEST_F(OpenSslDtlsHandlerTest, FlightsUseDtls12AndRecordsFitTheMtu) {
    engines_.Initialize();
    const auto flights = engines_.Run();
    ASSERT_EQ(flights.size(), 4u);
    for (const auto& flight : flights) {
        for (size_t offset = 0; offset + 13 <= flight.size();) {
            const size_t length = size_t{flight[offset + 11]} << 8 | flight[offset + 12];
            EXPECT_LE(13 + length, static_cast<size_t>(OpenSslDtlsHandler::kMtu));
            // Leaves out just the first record of the first flight. It holds the ClientHello, and
            // a client may put an older version in that record header because no version has been
            // agreed yet.
            if (offset != 0 || flight != flights.front()) {
                // DTLS writes its version as a ones' complement, so 1.2 appears as 254, 253.
                EXPECT_EQ(flight[offset + 1], 254);
                EXPECT_EQ(flight[offset + 2], 253) << "DTLS 1.2 records only";
            }
            offset += 13 + length;
        }
    }
    // The server's first flight carries its certificate and asks for the client's.
    const auto serverRecords = Records(flights[1]);
    // Only a lower bound, because a larger certificate can spread its message over more records.
    EXPECT_GE(serverRecords.size(), 4u);
}

// Stops after the ClientHello, so the client is initialized and in the middle of a handshake but
// has no keys. Both ways to export must refuse, and TryExport must leave the output pointer null.
TEST_F(OpenSslDtlsHandlerTest, KeyingMaterialIsOnlyExportedFromACompletedHandshake) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    engines_.Initialize();
    memory::Buffer2 first;
    ASSERT_TRUE(engines_.client->TryStartHandshake(&first));
    CapturedWarnings warnings;
    EXPECT_TRUE(Export(*engines_.client, kSrtpKeyingMaterialSize).empty());
    EXPECT_TRUE(warnings.Contains("Keying material is only exported from a completed handshake"));
    std::shared_ptr<const DtlsSrtpKeyingMaterial> material;
    EXPECT_FALSE(DtlsSrtpKeyingMaterial::TryExport(engines_.client.get(), &material));
    EXPECT_FALSE(material);
}

TEST_F(OpenSslDtlsHandlerTest, TheKeyingMaterialValueHoldsTheProfileTheRoleAndExactlySixtyBytes) {
    engines_.Initialize();
    engines_.Run();
    std::shared_ptr<const DtlsSrtpKeyingMaterial> client;
    std::shared_ptr<const DtlsSrtpKeyingMaterial> server;
    ASSERT_TRUE(DtlsSrtpKeyingMaterial::TryExport(engines_.client.get(), &client));
    ASSERT_TRUE(DtlsSrtpKeyingMaterial::TryExport(engines_.server.get(), &server));
    EXPECT_STREQ(client->GetProfileName(), "SRTP_AES128_CM_SHA1_80");
    // The identifiers are the SRTP protection profile numbers used on the wire: 1 for the profile
    // with the 80 bit tag, and 2 for the one with the 32 bit tag checked below.
    EXPECT_EQ(client->GetProfileIdentifier(), 1);
    EXPECT_EQ(client->GetMasterKeyLength(), 16u);
    EXPECT_EQ(client->GetMasterSaltLength(), 14u);
    EXPECT_FALSE(client->IsServer());
    EXPECT_TRUE(server->IsServer());
    const auto view = client->GetKeyingMaterial();
    EXPECT_EQ(view.GetSize(), kSrtpKeyingMaterialSize);
    EXPECT_EQ(view.GetBuffer()->GetFragment(0).capacity, kSrtpKeyingMaterialSize) << "no spare key bytes";
    memory::Buffer2 copy(view);
    // Compares the value stored for the client with a fresh export from the server, so this also
    // proves that both ends agree.
    EXPECT_EQ(BytesOf(copy), Export(*engines_.server, kSrtpKeyingMaterialSize));

    DtlsSrtpKeyingMaterial::Profile profile{};
    EXPECT_TRUE(DtlsSrtpKeyingMaterial::TryGetProfile("SRTP_AES128_CM_SHA1_32", &profile));
    EXPECT_EQ(profile.identifier, 2);
    // An unsupported profile name is reported through the return value, not by an exception.
    EXPECT_FALSE(DtlsSrtpKeyingMaterial::TryGetProfile("SRTP_AEAD_AES_128_GCM", &profile));
}

// Each case offers one profile on both ends, so the selected one can only be that profile. An
// engine can be initialized only once while in use, which is why every case builds its own pair.
TEST_F(OpenSslDtlsHandlerTest, EachProfileTheLibraryKnowsIsOfferedAloneAndSelected) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    struct Case {
        SrtpProfileType type;
        const char* name;
        bool known;
    };
    const Case cases[] = {
        {SrtpProfileType::kSrtpAes128CmSha1_80, "SRTP_AES128_CM_SHA1_80", true},
        {SrtpProfileType::kSrtpAes128CmSha1_32, "SRTP_AES128_CM_SHA1_32", true},
        {SrtpProfileType::kSrtpAes128F8Sha1_80, nullptr, false},
        {SrtpProfileType::kSrtpNullSha1_32, nullptr, false},
        {static_cast<SrtpProfileType>(9), nullptr, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(static_cast<int>(testCase.type));
        EnginePair engines;
        CapturedWarnings warnings;
        engines.Initialize(testCase.type, testCase.type);
        ASSERT_EQ(engines.initialized, testCase.known);
        if (!testCase.known) {
            EXPECT_TRUE(warnings.Contains("OpenSsl Error: cannot setup srtp."));
            // Unlike most OpenSSL calls, SSL_CTX_set_tlsext_use_srtp returns 0 for success and 1
            // for failure, so the 1 in this message is the error.
            EXPECT_TRUE(warnings.Contains("OpenSsl Error: Method [SSL_CTX_set_tlsext_use_srtp] returned [1]"));
            // Also keeps the null name of an unknown profile away from the std::string comparisons
            // below, where it would be undefined behaviour.
            continue;
        }
        engines.Run();
        ASSERT_TRUE(engines.client->IsHandshakeComplete());
        EXPECT_EQ(engines.client->GetSrtpProfiles(), std::vector<std::string>{testCase.name});
        EXPECT_EQ(engines.server->GetSelectedSrtpProfile(), testCase.name);
    }
}

TEST_F(OpenSslDtlsHandlerTest, RetransmissionTimeoutFollowsTheInitialTimeoutAndIsRoundedUp) {
    engines_.Initialize();
    // An impossible value, so the check after the refused call can show that the output was not
    // touched.
    std::chrono::milliseconds timeout{-1};
    EXPECT_FALSE(engines_.client->TryGetRetransmissionTimeout(&timeout)) << "no timer before the first flight";
    EXPECT_EQ(timeout.count(), -1);
    // Has to come before the first flight, because sending that flight starts the timer with the
    // value set here.
    ASSERT_TRUE(engines_.client->TrySetInitialRetransmissionTimeout(std::chrono::milliseconds(300)));
    memory::Buffer2 first;
    ASSERT_TRUE(engines_.client->TryStartHandshake(&first));
    ASSERT_TRUE(engines_.client->TryGetRetransmissionTimeout(&timeout));
    EXPECT_GT(timeout.count(), 0);
    // The timer is already running, so the remaining time may be a little under 300. An upper
    // bound holds on a slow machine where an exact value would not.
    EXPECT_LE(timeout.count(), 300);
}

TEST_F(OpenSslDtlsHandlerTest, ATimeoutResendsTheFlightAndTheHandshakeGoesOnWhereItWas) {
    // Long enough that the library, which also checks its timer while it reads, does not resend on its
    // own during the exchange below on a loaded machine.
    constexpr auto kTimeout = std::chrono::milliseconds(200);
    engines_.Initialize();
    ASSERT_TRUE(engines_.client->TrySetInitialRetransmissionTimeout(kTimeout));
    memory::Buffer2 first;
    ASSERT_TRUE(engines_.client->TryStartHandshake(&first));
    const auto firstBytes = BytesOf(first);

    memory::Buffer2 early;
    // False here means there is nothing to send yet; the handshake has not failed, as the
    // successful retry further down shows.
    EXPECT_FALSE(engines_.client->TryHandleTimeout(&early)) << "the library's timer has not expired";
    EXPECT_EQ(early.GetTotalSize(), 0u);

    // The library reads the wall clock: wait past its timer.
    std::this_thread::sleep_for(2 * kTimeout);
    memory::Buffer2 again;
    ASSERT_TRUE(engines_.client->TryHandleTimeout(&again));
    const auto againBytes = BytesOf(again);
    ASSERT_EQ(againBytes.size(), firstBytes.size());
    // Compares only content types and body lengths. The raw bytes differ, because a retransmitted
    // record gets a new sequence number in its header.
    EXPECT_EQ(Records(againBytes), Records(firstBytes)) << "the same ClientHello, with a new record number";

    // The server answers the retransmission, and the client goes on from its first flight. Flights are
    // handed over until both ends complete.
    auto toServer = againBytes;
    // Normally two rounds are enough: the first brings the server's flight and the client's
    // answer, the second the server's final flight. The limit of 8 makes a stuck handshake end in
    // the failed expectations below instead of an endless loop.
    for (int round = 0;
         round < 8 && !(engines_.client->IsHandshakeComplete() && engines_.server->IsHandshakeComplete()); ++round) {
        memory::Buffer2 serverFlight;
        if (!toServer.empty()) {
            const memory::Buffer2 datagram = BufferOf(toServer);
            ASSERT_TRUE(engines_.server->TryHandleHandshakeTraffic(memory::Buffer2View<const uint8_t*>(datagram),
                                                                   &serverFlight));
        }
        // Without this, a round in which the server stays silent would hand it the same client
        // flight again.
        toServer.clear();
        if (serverFlight.GetTotalSize() != 0) {
            memory::Buffer2 clientFlight;
            ASSERT_TRUE(engines_.client->TryHandleHandshakeTraffic(memory::Buffer2View<const uint8_t*>(serverFlight),
                                                                   &clientFlight));
            toServer = BytesOf(clientFlight);
        }
    }
    EXPECT_TRUE(engines_.client->IsHandshakeComplete());
    EXPECT_TRUE(engines_.server->IsHandshakeComplete());
}

// The server must recognise a datagram it has just handled and return the answer it kept. A flight
// rebuilt by the library would carry new record sequence numbers, so equal bytes show that the
// stored one was used.
TEST_F(OpenSslDtlsHandlerTest, ARepeatedDatagramGetsTheLastFlightAgainWithoutTheLibrary) {
    engines_.Initialize();
    memory::Buffer2 hello;
    ASSERT_TRUE(engines_.client->TryStartHandshake(&hello));
    const auto helloBytes = BytesOf(hello);
    memory::Buffer2 answer;
    const memory::Buffer2 datagram = BufferOf(helloBytes);
    ASSERT_TRUE(engines_.server->TryHandleHandshakeTraffic(memory::Buffer2View<const uint8_t*>(datagram), &answer));
    const auto answerBytes = BytesOf(answer);

    const memory::Buffer2 repeated = BufferOf(helloBytes);
    memory::Buffer2 again;
    ASSERT_TRUE(engines_.server->TryHandleHandshakeTraffic(memory::Buffer2View<const uint8_t*>(repeated), &again));
    EXPECT_EQ(BytesOf(again), answerBytes) << "byte for byte: the library was not asked";

    // The handshake is where it was: the client's next flight still completes it.
    memory::Buffer2 clientFlight;
    // The client is given only the repeated answer, as if the first had been lost, which shows
    // that the kept copy is good enough to finish the handshake.
    ASSERT_TRUE(engines_.client->TryHandleHandshakeTraffic(memory::Buffer2View<const uint8_t*>(again), &clientFlight));
    memory::Buffer2 finalFlight;
    ASSERT_TRUE(
        engines_.server->TryHandleHandshakeTraffic(memory::Buffer2View<const uint8_t*>(clientFlight), &finalFlight));
    EXPECT_TRUE(engines_.server->IsHandshakeComplete());
}

// Of two completed ends, only the server may still answer, since it sent the last flight and the
// client may have missed it. If the client answered repeats too, each answer could set off
// another.
TEST_F(OpenSslDtlsHandlerTest, AfterCompletionOnlyTheSenderOfTheFinalFlightAnswersARepeatedFlight) {
    engines_.Initialize();
    const auto flights = engines_.Run();
    ASSERT_EQ(flights.size(), 4u);
    ASSERT_TRUE(engines_.client->IsHandshakeComplete());

    // The client repeats its last flight: its copy of the final flight was lost.
    const memory::Buffer2 repeatedClientFlight = BufferOf(flights[2]);
    memory::Buffer2 answer;
    ASSERT_TRUE(
        engines_.server->TryHandleHandshakeTraffic(memory::Buffer2View<const uint8_t*>(repeatedClientFlight), &answer));
    // flights[3] is the final flight recorded during Run, so the repeat must bring back exactly
    // those bytes.
    EXPECT_EQ(BytesOf(answer), flights[3]);

    // An alert or application record calls for no answer, nor does anything the client receives now.
    std::vector<uint8_t> applicationData = {23, 254, 253, 0, 1, 0, 0, 0, 0, 0, 9, 0, 3, 1, 2, 3};
    const memory::Buffer2 application = BufferOf(applicationData);
    memory::Buffer2 none;
    // Returns true with no output: a datagram that needs no answer is not an error.
    ASSERT_TRUE(engines_.server->TryHandleHandshakeTraffic(memory::Buffer2View<const uint8_t*>(application), &none));
    EXPECT_EQ(none.GetTotalSize(), 0u);
    const memory::Buffer2 repeatedFinal = BufferOf(flights[3]);
    memory::Buffer2 clientAnswer;
    ASSERT_TRUE(
        engines_.client->TryHandleHandshakeTraffic(memory::Buffer2View<const uint8_t*>(repeatedFinal), &clientAnswer));
    EXPECT_EQ(clientAnswer.GetTotalSize(), 0u) << "no ping-pong between two completed ends";
}

// Cuts the ClientHello in the middle, so a record runs across the fragment border. The engine has
// to handle the datagram as one run of bytes and not only look at its first fragment.
TEST_F(OpenSslDtlsHandlerTest, ADatagramInTwoFragmentsIsTakenLikeOneInOne) {
    engines_.Initialize();
    memory::Buffer2 hello;
    ASSERT_TRUE(engines_.client->TryStartHandshake(&hello));
    const auto bytes = BytesOf(hello);
    const size_t half = bytes.size() / 2;
    memory::Buffer2 split = BufferOf(std::vector<uint8_t>(bytes.begin(), bytes.begin() + half));
    memory::Buffer2 second = BufferOf(std::vector<uint8_t>(bytes.begin() + half, bytes.end()));
    const memory::BufferFactory factory;
    // Both halves are moved into the composite, so split and second must not be used after this.
    memory::Buffer2 joined = memory::Buffer2::CompositeWithMove(false, std::make_shared<const memory::BufferFactory>(),
                                                                std::move(split), std::move(second));
    ASSERT_EQ(joined.GetNumberOfFragments(), 2u);
    memory::Buffer2 answer;
    ASSERT_TRUE(engines_.server->TryHandleHandshakeTraffic(memory::Buffer2View<const uint8_t*>(joined), &answer));
    EXPECT_GT(answer.GetTotalSize(), 0u);
}

TEST_F(OpenSslDtlsHandlerTest, APeerRefusedInsideTheHandshakeGetsAFatalAlertAndNoKeys) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    engines_.Initialize();
    // The verifier runs during the handshake, when the server has received the client's
    // certificate. Returning false ends the handshake, and the text written to reason is what
    // GetHandshakeFailureReason later returns.
    engines_.server->SetPeerVerifier(
        [](const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& certificate, std::string* reason) {
            EXPECT_TRUE(certificate != nullptr);
            *reason = "not the announced certificate";
            return false;
        });
    CapturedWarnings warnings;
    const auto flights = engines_.Run();
    ASSERT_EQ(flights.size(), 4u) << "hello, server flight, client flight, alert";
    EXPECT_TRUE(engines_.server->HasHandshakeFailed());
    EXPECT_FALSE(engines_.server->IsHandshakeComplete());
    EXPECT_EQ(engines_.server->GetHandshakeFailureReason(), "not the announced certificate");
    const auto alert = Records(flights[3]);
    ASSERT_EQ(alert.size(), 1u);
    EXPECT_EQ(alert[0].first, 21) << "an alert record";
    // Offset 13 is the first byte after the record header and holds the alert level. It can be
    // read because the server has not switched to encryption when it refuses the client.
    EXPECT_EQ(flights[3][13], 2) << "fatal";

    // The client takes the alert and fails too.
    memory::Buffer2 nothing;
    const memory::Buffer2 alertDatagram = BufferOf(flights[3]);
    EXPECT_FALSE(
        engines_.client->TryHandleHandshakeTraffic(memory::Buffer2View<const uint8_t*>(alertDatagram), &nothing));
    EXPECT_TRUE(engines_.client->HasHandshakeFailed());
    EXPECT_FALSE(engines_.client->IsHandshakeComplete());
    EXPECT_TRUE(Export(*engines_.server, kSrtpKeyingMaterialSize).empty());
    // Nothing more is taken in.
    EXPECT_FALSE(
        engines_.server->TryHandleHandshakeTraffic(memory::Buffer2View<const uint8_t*>(alertDatagram), &nothing));
}

// The client sees the server's certificate in the second flight, so its alert takes the place of
// its own certificate flight. That makes three flights, where a refusal by the server takes four.
TEST_F(OpenSslDtlsHandlerTest, AClientRefusesTheServerBeforeSendingItsOwnFlight) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    engines_.Initialize();
    engines_.client->SetPeerVerifier(
        [](const std::shared_ptr<const tavrin::crypto::ITlsCertificate>&, std::string* reason) {
            *reason = "wrong server";
            return false;
        });
    const auto flights = engines_.Run();
    ASSERT_EQ(flights.size(), 3u);
    EXPECT_TRUE(engines_.client->HasHandshakeFailed());
    EXPECT_EQ(Records(flights[2]).front().first, 21);
    EXPECT_EQ(engines_.client->GetHandshakeFailureReason(), "wrong server");
}

// Covers the whole life of one engine: shutdown before use, one initialization, a refused second
// one with another identity and role, and two shutdowns that both succeed. After that the engine
// object still exists, but its operations fail.
TEST_F(OpenSslDtlsHandlerTest, InitializationHappensOnceAndShutdownLeavesNothingUsable) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    EXPECT_TRUE(engines_.client->IsServer()) << "a new engine says server";
    EXPECT_TRUE(engines_.client->ShutdownConnection()) << "nothing to free";
    engines_.Initialize();
    ASSERT_TRUE(engines_.initialized);
    EXPECT_FALSE(engines_.client->IsServer());

    CapturedWarnings warnings;
    const auto second = DtlsTestIdentities::Second();
    EXPECT_FALSE(engines_.client->InitializeConnectionAsServer(
        SrtpProfileType::kSrtpAes128CmSha1_80, second->GetTlsCertificate(), second->GetRsaKey(), EnginePair::Group()));
    EXPECT_TRUE(warnings.Contains("Connection is already initialized"));
    EXPECT_FALSE(engines_.client->IsServer()) << "the role of the first initialisation stays";

    EXPECT_TRUE(engines_.client->ShutdownConnection());
    EXPECT_TRUE(engines_.client->ShutdownConnection());
    memory::Buffer2 output;
    std::chrono::milliseconds timeout{0};
    EXPECT_FALSE(engines_.client->TryStartHandshake(&output));
    EXPECT_FALSE(engines_.client->TryHandleTimeout(&output));
    EXPECT_FALSE(engines_.client->TryGetRetransmissionTimeout(&timeout));
    EXPECT_FALSE(engines_.client->TrySetInitialRetransmissionTimeout(timeout));
    // The same empty buffer serves as input and output, which works because the call is refused
    // before it handles any traffic.
    EXPECT_FALSE(engines_.client->TryHandleHandshakeTraffic(memory::Buffer2View<const uint8_t*>(output), &output));
    // Exactly one warning for each of the five refused calls above; the repeated shutdown must not
    // add any.
    EXPECT_EQ(warnings.Count("Connection needs to be initialized"), 5u);
    std::shared_ptr<const tavrin::crypto::ITlsCertificate> certificate;
    EXPECT_FALSE(engines_.client->TryGetPeerCertificate(&certificate));
}

// All attempts use the same engine, so a failed one must clean up after itself. If it left a
// half-built context behind, the next attempt would be turned away as already initialized, and the
// final valid attempt would fail.
TEST_F(OpenSslDtlsHandlerTest, ContextSetUpFailuresLeaveTheEngineUninitialized) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const auto first = DtlsTestIdentities::First();
    const auto second = DtlsTestIdentities::Second();
    // Supplies any text as the PEM form. The DER form is null with length 0, so the case depends
    // on the PEM text alone.
    struct PemCertificate : tavrin::crypto::ITlsCertificate {
        explicit PemCertificate(std::string text) : pem(std::move(text)) {}
        const std::string& GetPemEncodedString() const override { return pem; }
        const unsigned char* GetDerEncodedBuffer(size_t* length) const override {
            *length = 0;
            return nullptr;
        }
        tavrin::crypto::MessageDigestType GetMessageDigestType() const override {
            return tavrin::crypto::MessageDigestType::sha256;
        }
        std::string pem;
    };
    struct Case {
        const char* name;
        std::shared_ptr<const tavrin::crypto::ITlsCertificate> certificate;
        std::shared_ptr<const tavrin::crypto::IRsaKey> key;
        const char* warning;
    };
    const Case cases[] = {
        {"certificate not PEM", std::make_shared<PemCertificate>("not a certificate"), first->GetRsaKey(),
         "OpenSsl Error: cannot read in rsa certificate."},
        {"key of another certificate", first->GetTlsCertificate(), second->GetRsaKey(), "OpenSsl Error: "},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        CapturedWarnings warnings;
        EXPECT_FALSE(engines_.client->InitializeConnectionAsClient(
            SrtpProfileType::kSrtpAes128CmSha1_80, testCase.certificate, testCase.key, EnginePair::Group()));
        EXPECT_TRUE(warnings.Contains(testCase.warning));
        memory::Buffer2 output;
        EXPECT_FALSE(engines_.client->TryStartHandshake(&output));
    }
    // A later attempt builds a fresh context.
    EXPECT_TRUE(engines_.client->InitializeConnectionAsClient(
        SrtpProfileType::kSrtpAes128CmSha1_80, first->GetTlsCertificate(), first->GetRsaKey(), EnginePair::Group()));
}

// The same bad input is reported in two ways: TryCreateDiffieHellmanParameter returns false and
// leaves its output alone, while the DtlsDiffieHellmanParameter constructor throws, so no object
// without a group can exist.
TEST_F(OpenSslDtlsHandlerTest, TheDiffieHellmanGroupMustBeAPemGroup) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    CapturedWarnings warnings;
    // A marker address that is only compared and never dereferenced. A null pointer could not show
    // the difference between an untouched output and one that was reset.
    EVP_PKEY* parameters = reinterpret_cast<EVP_PKEY*>(0x1);
    EXPECT_FALSE(OpenSslDtlsHandler::TryCreateDiffieHellmanParameter("no parameters", &parameters));
    EXPECT_EQ(parameters, reinterpret_cast<EVP_PKEY*>(0x1)) << "left as it was";
    EXPECT_TRUE(warnings.Contains("OpenSsl Error: cannot read in diffie hellman parameter."));
    try {
        // The PEM frame is present but its body is no readable group, so this gets further than
        // the text without any frame above.
        DtlsDiffieHellmanParameter bad("-----BEGIN DH PARAMETERS-----\nAAAA\n-----END DH PARAMETERS-----\n");
        ADD_FAILURE() << "an unreadable group was accepted";
    } catch (const std::exception& exception) {
        EXPECT_NE(std::string(exception.what()).find("Error Creating Diffie Hellman Parameter"), std::string::npos);
    }
    EXPECT_NE(EnginePair::Group()->GetParameters(), nullptr);
}

TEST(DtlsDatagramRecordsTest, SplitsAtRecordsAndNeverReadsPastTheDatagram) {
    // Three records of 13 + 5, 13 + 0 and 13 + 2 bytes, then 4 stray bytes.
    std::vector<uint8_t> bytes;
    for (const uint8_t length : {5, 0, 2}) {
        // The length sits in the last header byte, and the byte before it stays 0, which is enough
        // for bodies under 256 bytes.
        const std::vector<uint8_t> header = {22, 254, 253, 0, 0, 0, 0, 0, 0, 0, 0, 0, length};
        bytes.insert(bytes.end(), header.begin(), header.end());
        bytes.insert(bytes.end(), length, 0xAB);
    }
    bytes.insert(bytes.end(), {1, 2, 3, 4});
    const memory::Buffer2 datagram = BufferOf(bytes);
    const memory::Buffer2View<const uint8_t*> view(datagram);
    struct Case {
        size_t maximum;
        std::vector<std::pair<size_t, size_t>> ranges;
    };
    // The records start at 0, 18 and 31, and the stray bytes at 46. With a maximum of 31, the
    // first two records fit exactly (18 + 13), and the third goes with the stray bytes (15 + 4 =
    // 19). With 18, no two neighbours fit together, as 15 + 4 is already 19. With 1, each record
    // is larger than the maximum but still goes out whole, because a record is never cut.
    const Case cases[] = {
        {1000, {{0, 50}}},
        {31, {{0, 31}, {31, 19}}},
        {18, {{0, 18}, {18, 13}, {31, 15}, {46, 4}}},
        {1, {{0, 18}, {18, 13}, {31, 15}, {46, 4}}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.maximum);
        std::vector<std::pair<size_t, size_t>> ranges;
        for (const auto& range : DtlsDatagramRecords::SplitAtRecords(view, testCase.maximum)) {
            ranges.emplace_back(range.offset, range.size);
        }
        EXPECT_EQ(ranges, testCase.ranges);
    }
    EXPECT_TRUE(DtlsDatagramRecords::CarriesHandshake(view));
    // A length that points past the end: no record is read there.
    const memory::Buffer2 truncated = BufferOf({22, 254, 253, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 1});
    // The type is 22, a handshake record, but its header announces 9 bytes and only 1 follows, so
    // the record does not count.
    EXPECT_FALSE(DtlsDatagramRecords::CarriesHandshake(memory::Buffer2View<const uint8_t*>(truncated)));
    const memory::Buffer2 alert = BufferOf({21, 254, 253, 0, 1, 0, 0, 0, 0, 0, 1, 0, 2, 2, 40});
    // This record is complete, so here it is the content type alone, 21 for an alert, that gives
    // false.
    EXPECT_FALSE(DtlsDatagramRecords::CarriesHandshake(memory::Buffer2View<const uint8_t*>(alert)));
    // An empty view yields no ranges at all, not a single range of size 0.
    EXPECT_TRUE(DtlsDatagramRecords::SplitAtRecords(memory::Buffer2View<const uint8_t*>(), 1200).empty());
}

}  // namespace
}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
