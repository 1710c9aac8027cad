// The SRTCP stages against libsrtp2: what libsrtp protects our receive stages authenticate, decrypt
// and read; what our send stages protect libsrtp takes. Replays, flipped bytes and reused indexes
// are dropped; a packet with E = 0 is authenticated but not decrypted.
#include "Common/System/InputDropCounter.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtcp/AuthenticationTagVerifyingRtcpSource.h"
#include "Rtcp/AuthenticationTaggingRtcpDestination.h"
#include "Rtcp/DecryptingRtcpSource.h"
#include "Rtcp/EncryptingRtcpDestination.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/PayloadIndexAddingRtcpDestination.h"
#include "Rtcp/PipelinePayloadToRtcpMessageConverter.h"
#include "Rtcp/RtcpAuthenticationTagCalculatorFactory.h"
#include "Rtcp/RtcpBufferToPipelinePayloadConverter.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/Parsing/RtpMessageWriterFactory.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using memory::Buffer2;
using pipeline::Payload;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::ToHex;
using View = memory::Buffer2View<const uint8_t*>;

// Builds two sets of SRTCP stages from one master key, a receiver and a sender, and sets them
// against independent implementations: libsrtp, ffmpeg and GStreamer. Receive takes wire bytes
// through tag check, decryption and index word, then parses and rewrites them so that tests can
// compare plain bytes. Outgoing goes the other way: it parses a plain compound and numbers it, and
// the tests run the result through encryption, index word and tag. Both sets remember packet
// indexes for the length of a test, so the order in which packets are sent or received within a
// test matters.
constexpr uint32_t kSsrc = 0x11223344;

// 16 bytes of master key followed by 14 bytes of salt, the sizes AES-128 counter mode takes in
// SRTP. RunFfmpeg holds the same 30 bytes in base64, so the two have to change together.
const std::vector<uint8_t> kKeyAndSalt = FromHex("e1f97a0d3e018be0d64fa32c06de4139 0ec675ad498afeebb6960b3aabe6");

// RR of 11223344 without blocks, then SDES with its CNAME "abcd".
const std::vector<uint8_t> kPlain = FromHex("80c90001 11223344 81ca0003 11223344 01046162 63640000");

// The converter asks for a printable source along with the bytes; a fixed word is enough here.
class Printable : public system::IPrintable {
public:
    void Print(std::ostream* stream) const override { *stream << "loopback"; }
};

// One direction's stages over one keychain, as the RTCP pipelines chain them.
struct Stages {
    explicit Stages(const std::shared_ptr<memory::BufferFactory>& bufferFactory)
        : keychain(std::make_shared<rtp::RtpKeychain>(
              rtp::RtpKeyDerivationCalculatorFactory(bufferFactory).CreateRtpKeyDerivationCalculator(profile), profile,
              protocol::test::MakeCryptoKey(kKeyAndSalt), rtp::RtpKeychain::kSupportedRtcpKeyLabels, 0,
              std::make_shared<logging::Logger>("SrtcpStagesTest", boost::none, false))),
          cryptographer(rtp::RtpPayloadCryptographerFactory(bufferFactory).CreateRtpPayloadCryptographer(profile)),
          calculators(bufferFactory),
          verifying(std::make_shared<AuthenticationTagVerifyingRtcpSource>(
              readers.GetEncryptedMessageReader(), calculators.CreateRtcpAuthenticationTagCalculator(), profile,
              keychain, bufferFactory)),
          decrypting(std::make_shared<DecryptingRtcpSource>(bufferFactory, cryptographer, keychain)),
          encrypting(std::make_shared<EncryptingRtcpDestination>(bufferFactory, cryptographer, keychain)),
          tagging(std::make_shared<AuthenticationTaggingRtcpDestination>(
              bufferFactory, calculators.CreateRtcpAuthenticationTagCalculator(), profile, keychain)),
          addingEncrypted(
              std::make_shared<PayloadIndexAddingRtcpDestination>(true, bufferFactory, readers.GetIndexWriter())),
          addingClear(
              std::make_shared<PayloadIndexAddingRtcpDestination>(false, bufferFactory, readers.GetIndexWriter())),
          toPayload(std::make_shared<RtcpMessageToPipelinePayloadConverter>(
              readers.GetDecryptedCompoundMessageWriter(), std::make_shared<tavrin::test::SettableTimeProvider>())),
          fromBuffer(readers.GetEncryptedMessageReader(), readers.GetDecryptedCompoundMessageReader(), toPayload,
                     std::make_shared<memory::BufferFactory>()),
          toMessage(readers.GetDecryptedCompoundMessageReader()) {}

    // Members are initialized in declaration order, whatever the order of the constructor's list.
    // The profile stands first because the keychain, the cryptographer and both tag stages are
    // built from it.
    std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> profile = protocol::crypto::kSrtpAes128CmSha1_80;
    std::shared_ptr<memory::BufferFactory> bufferFactory;
    // Has to precede the stages and converters, which fetch their readers and writers from it
    // while they are constructed.
    parsing::RtcpMessageReaderFactory readers{std::make_shared<memory::BufferFactory>()};
    // Shared by the verifying, decrypting, encrypting and tagging stages, so the tag and the
    // cipher work from keys derived from the same master key.
    std::shared_ptr<rtp::RtpKeychain> keychain;
    std::shared_ptr<rtp::RtpPayloadCryptographer> cryptographer;
    RtcpAuthenticationTagCalculatorFactory calculators;
    std::shared_ptr<AuthenticationTagVerifyingRtcpSource> verifying;
    std::shared_ptr<DecryptingRtcpSource> decrypting;
    std::shared_ptr<EncryptingRtcpDestination> encrypting;
    std::shared_ptr<AuthenticationTaggingRtcpDestination> tagging;
    // Writes the index word with the E bit, the top one, set: index 5 becomes 80000005, which
    // tells the receiver that the packet is encrypted.
    std::shared_ptr<PayloadIndexAddingRtcpDestination> addingEncrypted;
    // Leaves the E bit at zero, so index 7 is written 00000007. It serves both for sending
    // unencrypted packets and for putting an index word back after decryption.
    std::shared_ptr<PayloadIndexAddingRtcpDestination> addingClear;
    // Declared before fromBuffer, which receives it as an argument. Outgoing also calls it
    // directly on the sending side.
    std::shared_ptr<RtcpMessageToPipelinePayloadConverter> toPayload;
    RtcpBufferToPipelinePayloadConverter fromBuffer;
    PipelinePayloadToRtcpMessageConverter toMessage;
};

// The payloads the filters pass on, run one after another.
std::vector<std::shared_ptr<Payload>> RunStages(const std::vector<std::shared_ptr<RtcpPayloadFilter>>& filters,
                                                std::shared_ptr<Payload> payload) {
    // Holds the output of the stage before. A stage may pass on nothing, and then the later stages
    // are not called and the result is empty, which is how the tests recognize a drop.
    std::vector<std::shared_ptr<Payload>> current{std::move(payload)};
    for (const auto& filter : filters) {
        std::vector<std::shared_ptr<Payload>> next;
        for (const auto& each : current) {
            // The sink appends to a local vector by reference, so a stage has to deliver before
            // ApplyFilter returns.
            filter->ApplyFilter(each,
                                RtcpPayloadSink([&next](const std::shared_ptr<Payload>& out) { next.push_back(out); }));
        }
        current = std::move(next);
    }
    return current;
}

class SrtcpStagesTest : public ::testing::Test {
protected:
    SrtcpStagesTest() {
        retriever->verified[protocol::crypto::CryptoType::Remote].protectionProfile =
            protocol::crypto::kSrtpAes128CmSha1_80;
    }

    // Received bytes through converter, tag check, decryption and index word (E = 0), then read.
    std::vector<uint8_t> Receive(const std::vector<uint8_t>& packet, size_t* delivered) {
        const Buffer2 buffer = MakeFragmented({packet});
        std::shared_ptr<Payload> payload;
        // A packet refused while it is being parsed and one dropped by a stage look the same to
        // the caller: zero delivered and no bytes.
        if (!receiver.fromBuffer.TryBuildMessage(View(buffer), retriever, source, &payload)) {
            *delivered = 0;
            return {};
        }
        // The order is fixed. The tag was computed over the encrypted bytes, so it is checked
        // before they are decrypted. The index word is added last because addingClear throws on a
        // payload that still carries one.
        const auto out = RunStages({receiver.verifying, receiver.decrypting, receiver.addingClear}, payload);
        *delivered = out.size();
        if (out.empty()) {
            return {};
        }
        std::shared_ptr<parsing::IRtcpMessage> message;
        // Parsing the result and writing it again leaves out the index word, so callers can
        // compare with the plain compound directly. It also shows that the decrypted bytes are
        // well-formed RTCP and not merely the right length.
        EXPECT_TRUE(receiver.toMessage.TryConvertToRtcpMessage(out[0], &message));
        Buffer2 written;
        EXPECT_TRUE(receiver.readers.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(
            std::dynamic_pointer_cast<parsing::RtcpDecryptedCompoundMessage>(message), &written));
        return BytesOf(written);
    }

    // A plain compound as an RTCP payload numbered by the send pipeline.
    std::shared_ptr<Payload> Outgoing(const std::vector<uint8_t>& plain, uint64_t index) {
        // Going through the parser and the payload converter gives the payload the RTCP details
        // that the send stages rely on, which a payload built from raw bytes would lack.
        const Buffer2 buffer = MakeFragmented({plain});
        std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
        EXPECT_TRUE(sender.readers.GetDecryptedCompoundMessageReader()->TryBuildMessage(View(buffer), 0, &message));
        std::shared_ptr<Payload> payload;
        EXPECT_TRUE(sender.toPayload->TryConvertToPayload(message, pipeline::MediaType::kRtcp, &payload));
        // The payload's sequence number serves as the SRTCP index. The encrypting stage refuses an
        // index that does not grow, so calls meant to be encrypted need rising values within a
        // test.
        pipeline::PayloadBuilder builder(payload);
        return builder.WithSequenceNumber(index).BuildPayload();
    }

    // Declared before the two Stages, which are constructed from it.
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    // The receiver and the sender have separate keychains over the same key, so the receiver can
    // read what the sender protects without sharing its record of used indexes.
    Stages receiver{bufferFactory};
    Stages sender{bufferFactory};
    std::shared_ptr<protocol::test::FakeDtlsContextRetriever> retriever =
        std::make_shared<protocol::test::FakeDtlsContextRetriever>();
    std::shared_ptr<const system::IPrintable> source = std::make_shared<Printable>();
};

TEST_F(SrtcpStagesTest, ReadsWhatLibsrtpProtectsAndDropsReplaysAndForgeries) {
    protocol::test::LibsrtpSession libsrtp(false, kKeyAndSalt, protocol::test::LibsrtpSession::Direction::Outbound,
                                           kSsrc);
    std::vector<std::vector<uint8_t>> protectedPackets;
    for (int packet = 0; packet < 3; ++packet) {
        protectedPackets.push_back(libsrtp.ProtectRtcp(kPlain));
        // SRTCP adds a 4-byte index word and a 10-byte (80-bit) tag: 24 plain bytes become 38.
        ASSERT_EQ(protectedPackets.back().size(), kPlain.size() + 14);
        size_t delivered = 0;
        EXPECT_EQ(ToHex(Receive(protectedPackets.back(), &delivered)), ToHex(kPlain));
        EXPECT_EQ(delivered, 1u);
    }
    // The counters are read through static calls and may already hold counts from earlier tests,
    // so the checks below compare against these starting values.
    const uint64_t replayedBefore = system::InputDropCounter::CountOf("srtcp-replayed");
    const uint64_t forgedBefore = system::InputDropCounter::CountOf("srtcp-auth-failed");
    size_t delivered = 0;
    // The middle packet of three was accepted before and is older than the newest one, so the
    // receiver has to remember more than the latest index.
    Receive(protectedPackets[1], &delivered);
    EXPECT_EQ(delivered, 0u) << "a replay";
    EXPECT_EQ(system::InputDropCounter::CountOf("srtcp-replayed"), replayedBefore + 1);
    // A new packet that has not been received yet, so the altered copies below cannot be refused
    // as replays of it. It stays unaltered itself; the loop changes copies.
    auto forged = libsrtp.ProtectRtcp(kPlain);
    for (size_t index = 0; index < forged.size(); ++index) {
        // Flips the lowest and then the highest bit of each byte, which covers header, encrypted
        // part, index word and tag.
        for (const uint8_t mask : {0x01, 0x80}) {
            auto copy = forged;
            copy[index] ^= mask;
            Receive(copy, &delivered);
            EXPECT_EQ(delivered, 0u) << "byte " << index << " mask " << static_cast<int>(mask);
        }
    }
    // Two copies for each of 38 bytes make 76 failures. The exact count shows that the altered
    // copies all got as far as the tag check and were not dropped earlier for their framing or
    // index.
    EXPECT_EQ(system::InputDropCounter::CountOf("srtcp-auth-failed"), forgedBefore + 2 * forged.size());
    // The failed copies must not have marked this packet's index as seen; otherwise the genuine
    // packet would now be dropped as a replay.
    Receive(forged, &delivered);
    EXPECT_EQ(delivered, 1u) << "the unforged packet is still taken";
}

// A peer that bundles several senders numbers the SRTCP of each SSRC on its own, from 1.
TEST_F(SrtcpStagesTest, KeepsAReplayListPerSenderSsrc) {
    // The same layout as kPlain with the other SSRC in both the receiver report and the SDES
    // chunk.
    const std::vector<uint8_t> otherPlain = FromHex("80c90001 55667788 81ca0003 55667788 01046162 63640000");
    protocol::test::LibsrtpSession first(false, kKeyAndSalt, protocol::test::LibsrtpSession::Direction::Outbound,
                                         kSsrc);
    // Same key, different SSRC. Each libsrtp session counts for itself, so both produce packets
    // with equal indexes.
    protocol::test::LibsrtpSession second(false, kKeyAndSalt, protocol::test::LibsrtpSession::Direction::Outbound,
                                          0x55667788);
    std::vector<std::vector<uint8_t>> firstPackets;
    std::vector<std::vector<uint8_t>> secondPackets;
    for (int packet = 0; packet < 3; ++packet) {
        firstPackets.push_back(first.ProtectRtcp(kPlain));
        secondPackets.push_back(second.ProtectRtcp(otherPlain));
        size_t delivered = 0;
        // The packets alternate, so a single replay list for the whole keychain would refuse the
        // second sender's packet right after taking the first one's.
        EXPECT_EQ(ToHex(Receive(firstPackets.back(), &delivered)), ToHex(kPlain));
        EXPECT_EQ(delivered, 1u) << "packet " << packet << " of the first SSRC";
        EXPECT_EQ(ToHex(Receive(secondPackets.back(), &delivered)), ToHex(otherPlain));
        EXPECT_EQ(delivered, 1u) << "packet " << packet << " of the second SSRC, under an index the first had";
    }
    const uint64_t replayedBefore = system::InputDropCounter::CountOf("srtcp-replayed");
    // Keeping the lists apart must not weaken them: one old packet from each sender is refused,
    // which raises the counter by two.
    for (const auto* packets : {&firstPackets, &secondPackets}) {
        size_t delivered = 0;
        Receive((*packets)[1], &delivered);
        EXPECT_EQ(delivered, 0u) << "a replay";
    }
    EXPECT_EQ(system::InputDropCounter::CountOf("srtcp-replayed"), replayedBefore + 2);
}

TEST_F(SrtcpStagesTest, LibsrtpTakesWhatOurSendStagesProtect) {
    protocol::test::LibsrtpSession libsrtp(false, kKeyAndSalt, protocol::test::LibsrtpSession::Direction::Inbound,
                                           kSsrc);
    // Indexes have to rise but may leave gaps, as from 5 to 1000.
    for (const uint64_t index : {1u, 2u, 5u, 1000u}) {
        SCOPED_TRACE(index);
        // Encryption comes first, then the index word, then the tag, because the tag covers both
        // the encrypted bytes and the index word.
        const auto out =
            RunStages({sender.encrypting, sender.addingEncrypted, sender.tagging}, Outgoing(kPlain, index));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]->GetMediaType(), pipeline::MediaType::kSrtcp);
        // The footer is the index word and the tag together, 4 + 10 bytes. Later stages can find
        // the end of the RTCP data from it.
        EXPECT_EQ(out[0]->GetPayloadInfo().GetRtcpInfo().footerSizeInBytes, 14u);
        auto bytes = BytesOf(out[0]->GetBuffer2());
        ASSERT_EQ(bytes.size(), kPlain.size() + 14);
        // 16 hexadecimal digits are 8 bytes: the first header and the sender's SSRC, which SRTCP
        // leaves readable so that the receiver can find the right stream.
        EXPECT_NE(ToHex(bytes).substr(16), ToHex(kPlain).substr(16)) << "the portion after 8 bytes is encrypted";
        // Works in place: on success the vector has lost its 14-byte footer and holds the plain
        // compound again.
        ASSERT_EQ(libsrtp.UnprotectRtcp(&bytes), srtp_err_status_ok);
        EXPECT_EQ(ToHex(bytes), ToHex(kPlain));
    }
    tavrin::test::ExpectedDebugAssertions expected;
    // The loop ended at 1000, so 1000 and 999 are both too low. Using an index twice under one key
    // would repeat the cipher's keystream.
    EXPECT_TRUE(RunStages({sender.encrypting}, Outgoing(kPlain, 1000)).empty()) << "an index reused";
    EXPECT_TRUE(RunStages({sender.encrypting}, Outgoing(kPlain, 999)).empty()) << "an index going back";
    // 0x80000000 is 2^31; the largest index that fits in 31 bits is 0x7fffffff.
    EXPECT_TRUE(RunStages({sender.encrypting}, Outgoing(kPlain, 0x80000000u)).empty()) << "an index past 31 bits";
    // The index stage checks the range itself, since the top bit of the word belongs to the E
    // flag: 0x80000005 would read as index 5 with the flag set.
    EXPECT_TRUE(RunStages({sender.addingEncrypted}, Outgoing(kPlain, 0x80000005u)).empty());
    // Each of the four refusals raises one debug assertion.
    EXPECT_EQ(expected.Count(), 4u);
}

TEST_F(SrtcpStagesTest, AuthenticatesButDoesNotDecryptAPacketWithEFlagZero) {
    // Leaves out the encrypting stage, so the compound stays readable and the tag covers plain
    // bytes and the index word.
    const auto out = RunStages({sender.addingClear, sender.tagging}, Outgoing(kPlain, 7));
    ASSERT_EQ(out.size(), 1u);
    const auto bytes = BytesOf(out[0]->GetBuffer2());
    // Two digits for each of the 24 bytes plus eight for the index word give 56 digits; the tag
    // that follows is left out of the comparison.
    EXPECT_EQ(ToHex(bytes).substr(0, 2 * kPlain.size() + 8), ToHex(kPlain) + "00000007");
    size_t delivered = 0;
    // Decrypting a packet that was never encrypted would garble it, so equality with the plain
    // compound shows that the E flag was obeyed.
    EXPECT_EQ(ToHex(Receive(bytes, &delivered)), ToHex(kPlain));
    EXPECT_EQ(delivered, 1u);
}

TEST_F(SrtcpStagesTest, PassesOtherMediaUnchangedAndChecksItsFraming) {
    pipeline::PayloadBuilder builder;
    // The buffer is empty, so a stage that looked for a header, index word or tag before checking
    // the media type could not succeed.
    const auto rtp = builder.WithMediaType(pipeline::MediaType::kRtp).WithMediaData(Buffer2()).BuildPayload();
    for (const auto& filter : std::vector<std::shared_ptr<RtcpPayloadFilter>>{
             receiver.verifying, receiver.decrypting, sender.encrypting, sender.tagging, sender.addingEncrypted}) {
        const auto out = RunStages({filter}, rtp);
        ASSERT_EQ(out.size(), 1u);
        // Compares pointers: the stage hands on the same payload object.
        EXPECT_EQ(out[0], rtp);
    }
    // An index word already there.
    const auto indexed = RunStages({sender.addingClear}, Outgoing(kPlain, 3));
    // Adding a second index word raises an exception, unlike an index out of range, which drops
    // the payload with a debug assertion.
    EXPECT_THROW(RunStages({sender.addingClear}, indexed[0]), std::exception);
}

// A UDP socket on a port of loopback the kernel picks; what it received so far.
class LoopbackSocket {
public:
    LoopbackSocket() : descriptor_(socket(AF_INET, SOCK_DGRAM, 0)) {
        // Zeroed, so the port is 0 and bind lets the kernel choose one; getsockname then reads
        // back which one it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        socklen_t length = sizeof(address);
        EXPECT_EQ(getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackSocket() { close(descriptor_); }
    // The object owns its descriptor, and a copy would close it a second time.
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    uint16_t GetPort() const { return port_; }
    void SendTo(uint16_t port, const std::vector<uint8_t>& datagram) const {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        sendto(descriptor_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address),
               sizeof(address));
    }
    // Returns what is queued at this moment without waiting, so a caller has to let the sender
    // finish first.
    std::vector<std::vector<uint8_t>> Drain() const {
        std::vector<std::vector<uint8_t>> datagrams;
        // Larger than a UDP datagram can be, so none is cut short.
        std::vector<uint8_t> buffer(65536);
        for (;;) {
            const ssize_t received = recv(descriptor_, buffer.data(), buffer.size(), MSG_DONTWAIT);
            // A negative result normally means that the queue is empty. Zero is a datagram without
            // data and is kept as an empty entry.
            if (received < 0) {
                return datagrams;
            }
            datagrams.emplace_back(buffer.begin(), buffer.begin() + received);
        }
    }

private:
    const int descriptor_;
    uint16_t port_ = 0;
};

// ffmpeg sends half a second of mu-law audio as RTP with its RTCP sender report, in the
// clear or under SRTP with the given master key.
void RunFfmpeg(const LoopbackSocket& rtp, const LoopbackSocket& rtcp, bool srtp) {
    std::vector<std::string> arguments = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-f",   "lavfi",     "-i", "sine=frequency=440:duration=0.5",
        "-ar",    "8000",         "-ac",       "1",     "-c:a", "pcm_mulaw", "-f", "rtp"};
    if (srtp) {
        // Selects the suite that matches the 80-bit tag profile of the stages; the parameter
        // carries key and salt together.
        arguments.insert(arguments.end(), {"-srtp_out_suite", "AES_CM_128_HMAC_SHA1_80", "-srtp_out_params",
                                           "4fl6DT4Bi+DWT6MsBt5BOQ7Gda1Jiv7rtpYLOqvm"});
    }
    // The RTCP port is named explicitly because the kernel chose the two sockets' ports
    // independently, while ffmpeg would otherwise use the RTP port plus one.
    arguments.push_back((srtp ? "srtp://127.0.0.1:" : "rtp://127.0.0.1:") + std::to_string(rtp.GetPort()) +
                        "?rtcpport=" + std::to_string(rtcp.GetPort()));
    // Waits for ffmpeg to exit, so its datagrams are already queued in the sockets when the caller
    // drains them.
    const auto result = tavrin::test::ExternalProcess::Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
}

TEST_F(SrtcpStagesTest, ReadsWhatFfmpegSendsInTheClearAndUnderSrtp) {
    const auto rtpReader = rtp::parsing::RtpMessageReaderFactory().CreateRtpReader();
    const auto rtpWriter = rtp::parsing::RtpMessageWriterFactory(bufferFactory).CreateRtpWriter();
    for (const bool srtp : {false, true}) {
        SCOPED_TRACE(srtp ? "SRTP" : "RTP");
        // New sockets for each round keep the packets of the clear run out of the SRTP run.
        LoopbackSocket rtpSocket;
        LoopbackSocket rtcpSocket;
        RunFfmpeg(rtpSocket, rtcpSocket, srtp);
        // Tells the RTP reader whether to expect an authentication tag at the end of each packet.
        retriever->enabled = srtp;
        const auto rtpDatagrams = rtpSocket.Drain();
        ASSERT_GE(rtpDatagrams.size(), 10u);
        uint16_t expectedSequenceNumber = 0;
        for (size_t index = 0; index < rtpDatagrams.size(); ++index) {
            std::shared_ptr<rtp::parsing::RtpMessage> message;
            ASSERT_TRUE(rtpReader->TryBuildMessage(MakeFragmented({rtpDatagrams[index]}), retriever, 0, &message));
            // 0 is the static RTP payload type for mu-law audio at 8000 Hz.
            EXPECT_EQ(message->payloadType, 0);
            EXPECT_EQ(message->authenticationTag.has_value(), srtp);
            // The first packet may start at any number, so it merely sets the expectation for the
            // next. The cast makes the count wrap as RTP does, from 65535 to 0.
            if (index != 0) {
                EXPECT_EQ(message->header.sequenceNumber, expectedSequenceNumber);
            }
            expectedSequenceNumber = static_cast<uint16_t>(message->header.sequenceNumber + 1);
            Buffer2 written;
            ASSERT_TRUE(rtpWriter->TryWriteMessage(*message, &written));
            // RTP is not decrypted here: under SRTP the encrypted payload and the tag have to come
            // back byte for byte as well.
            EXPECT_EQ(BytesOf(written), rtpDatagrams[index]);
        }
        const auto rtcpDatagrams = rtcpSocket.Drain();
        ASSERT_GE(rtcpDatagrams.size(), 1u) << "a sender report";
        size_t senderReports = 0;
        for (const auto& datagram : rtcpDatagrams) {
            // In the clear the datagram is already the plain compound; under SRTP it is replaced
            // by what the receive stages make of it.
            std::vector<uint8_t> plain = datagram;
            if (srtp) {
                size_t delivered = 0;
                plain = Receive(datagram, &delivered);
                ASSERT_EQ(delivered, 1u);
            }
            const Buffer2 buffer = MakeFragmented({plain});
            std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
            ASSERT_TRUE(
                receiver.readers.GetDecryptedCompoundMessageReader()->TryBuildMessage(View(buffer), 0, &message));
            // Adds one when the compound's message type is a sender report. Other compounds, such
            // as a closing one, are allowed but not counted.
            senderReports += message->GetMessageType() == parsing::RtcpPayloadType::kSenderReport;
            Buffer2 written;
            ASSERT_TRUE(
                receiver.readers.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(message, &written));
            EXPECT_EQ(BytesOf(written), plain);
        }
        EXPECT_GE(senderReports, 1u);
    }
}

// GStreamer's srtpdec, keyed with the same master key, decrypts and authenticates what our send stages
// protect: every compound comes out as the plain one, and a flipped byte comes out as nothing.
TEST_F(SrtcpStagesTest, GstreamersSrtpdecTakesWhatOurSendStagesProtect) {
    // Asks for the element itself and not just for GStreamer, since srtpdec comes in a separate
    // plugin package.
    const auto probe = tavrin::test::ExternalProcess::Run({"gst-inspect-1.0", "--exists", "srtpdec"});
    if (probe.exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("GStreamer's srtpdec is not installed (gstreamer1.0-plugins-bad)");
    }
    uint16_t port = 0;
    {
        // Borrows a port chosen by the kernel. The inner block closes the socket again so that
        // udpsrc can bind the port.
        const LoopbackSocket free;
        port = free.GetPort();
    }
    std::string key;
    // The caps take the key as hexadecimal text: 30 bytes become 60 digits.
    for (const uint8_t byte : kKeyAndSalt) {
        static const char kDigits[] = "0123456789abcdef";
        key += kDigits[byte >> 4];
        key += kDigits[byte & 15];
    }
    tavrin::test::ExternalProcess gstreamer(
        {"gst-launch-1.0", "udpsrc", "address=127.0.0.1", "port=" + std::to_string(port),
         "caps=application/x-srtcp,ssrc=(uint)" + std::to_string(kSsrc) + ",srtp-key=(buffer)" + key +
             ",srtp-cipher=(string)aes-128-icm,srtp-auth=(string)hmac-sha1-80,srtcp-cipher=(string)aes-128-icm,"
             "srtcp-auth=(string)hmac-sha1-80",
         "!", "d.rtcp_sink", "srtpdec", "name=d", "d.rtcp_src", "!", "fakesink", "dump=true"});
    // One limit of eight seconds covers both the start of the pipeline and the arrival of the
    // packets.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    // Datagrams sent before udpsrc has bound its port would be lost, so the test waits for the
    // message gst-launch prints once its live pipeline is set up.
    while (gstreamer.ReadOutput().find("does not need PREROLL") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << gstreamer.ReadOutput();
        // -1 means the process is still running; any other value is an early exit. The call also
        // spaces out the polling by 10 ms.
        ASSERT_EQ(gstreamer.Wait(std::chrono::milliseconds(10)), -1) << gstreamer.ReadOutput();
    }
    // fakesink's dump of one buffer: an offset, then the bytes in hexadecimal, 16 to a line.
    const auto dumped = [](const std::vector<uint8_t>& bytes) {
        static const char kDigits[] = "0123456789abcdef";
        std::string text;
        // The first eight bytes are enough to recognize a compound: "80 c9 00 01 11 22 33 44" for
        // kPlain.
        for (size_t index = 0; index < 8; ++index) {
            text += (index == 0 ? "" : " ");
            text += kDigits[bytes[index] >> 4];
            text += kDigits[bytes[index] & 15];
        }
        return text;
    };
    const LoopbackSocket socket;
    // The altered packet goes first and has the lowest index, so it is refused for its contents
    // and not for being older than the others.
    auto forged = BytesOf(
        RunStages({sender.encrypting, sender.addingEncrypted, sender.tagging}, Outgoing(kPlain, 4))[0]->GetBuffer2());
    // Byte 12 lies in the encrypted part. The first eight bytes stay as they are, so this packet
    // would be counted below if srtpdec let it through.
    forged[12] ^= 0x01;
    socket.SendTo(port, forged);
    // Continues after index 4, which the sender has already used for the altered packet.
    for (const uint64_t index : {5u, 6u, 7u}) {
        const auto out =
            RunStages({sender.encrypting, sender.addingEncrypted, sender.tagging}, Outgoing(kPlain, index));
        ASSERT_EQ(out.size(), 1u);
        socket.SendTo(port, BytesOf(out[0]->GetBuffer2()));
    }
    // The plain compound's first words, and its CNAME "abcd" (on the dump's second line).
    const std::string head = dumped(kPlain);
    const auto count = [&head](const std::string& output) {
        size_t found = 0;
        for (auto at = output.find(head); at != std::string::npos; at = output.find(head, at + 1)) {
            ++found;
        }
        return found;
    };
    // The output arrives asynchronously, so this polls until three compounds have been dumped or
    // the time is up; Wait serves as the pause.
    while (count(gstreamer.ReadOutput()) < 3 && std::chrono::steady_clock::now() < deadline) {
        gstreamer.Wait(std::chrono::milliseconds(20));
    }
    // Taken once, so both checks and their failure messages refer to the same text.
    const std::string output = gstreamer.ReadOutput();
    EXPECT_EQ(count(output), 3u) << "three compounds, the forged one dropped\n" << output;
    // The counted bytes are readable even in an encrypted packet. The CNAME, at bytes 18 to 21,
    // lies in the encrypted part, so finding it shows that srtpdec really decrypted.
    EXPECT_NE(output.find("61 62 63 64"), std::string::npos) << output;
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
