// The send pipeline on real bytes: it hops onto its dispatcher, numbers, throttles PLIs and counts
// what leaves; protected, libsrtp2 takes every packet of every pipeline of a sender (a repeated
// SRTCP index would be refused as a replay), in the clear tshark dissects what it wrote.
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/PcapWriter.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtcp/RtcpDestinationFactory.h"
#include "RtcpSessionTestSupport.h"

#include <gtest/gtest.h>
#include <boost/algorithm/string.hpp>

#include <future>
#include <thread>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using namespace std::chrono_literals;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::ToHex;
using Type = RtcpDestinationFactory::DestinationPipelineType;

// Sender SSRC in the header of each packet in kCompounds. The libsrtp sessions are opened for this
// same value and tshark is expected to print it, so changing it means changing the hex as well.
constexpr uint32_t kSsrc = 0x11223344;
// Master key (16 bytes) followed by master salt (14 bytes), 30 bytes in one buffer. The pipelines
// encrypt with it and libsrtp decrypts with it, so both sides have to be given the same value.
const std::vector<uint8_t> kKeyAndSalt = FromHex("e1f97a0d3e018be0d64fa32c06de4139 0ec675ad498afeebb6960b3aabe6");

// One compound packet before protection, with what tshark should say of it. Tests pick entries by
// position (0, 1 and 2), so a new entry belongs at the end of the list.
struct Compound {
    std::string name;
    std::string hex;
    // Packet types in wire order, joined as tshark joins them: the second bytes c9 and ca of the
    // first entry are 201 and 202, hence "201,202".
    std::string tsharkTypes;
};

// clang-format off
const std::vector<Compound> kCompounds = {
    {"RR and SDES", "80c90001 11223344 81ca0003 11223344 01046162 63640000", "201,202"},
    {"RR and PLI", "80c90001 11223344 81ce0002 11223344 55667788", "201,206"},
    {"RR and NACK", "80c90001 11223344 81cd0003 11223344 55667788 00640002", "201,205"},
    {"SR and SDES", "80c80006 11223344 e020a2a9 52a53fc0 00015f90 00000046 0000121d"
                    " 81ca0003 11223344 01046162 63640000", "200,202"},
    {"RR and BYE", "80c90001 11223344 81cb0001 11223344", "201,203"},
};
// clang-format on

class RtcpSendPipelineTest : public ::testing::Test {
protected:
    // Offers one local key. A test that needs the lookup to come back empty has to clear this list
    // itself.
    RtcpSendPipelineTest() {
        retriever->candidates[protocol::crypto::CryptoType::Local] = {
            {protocol::crypto::kSrtpAes128CmSha1_80, protocol::test::MakeCryptoKey(kKeyAndSalt), boost::none}};
    }
    ~RtcpSendPipelineTest() override {
        // Runs what is still queued before the pipelines go.
        dispatcher.reset();
    }

    std::shared_ptr<RtcpDestinationFactory::Pipeline> Create(Type type,
                                                             const std::optional<rtp::parsing::RtpSsrc>& ssrc,
                                                             bool protectedLeg,
                                                             const std::shared_ptr<test::CollectingFilter>& end) {
        return CreateCountedBy(statistics, type, ssrc, protectedLeg, end);
    }
    // Chooses clear or protected by setting a flag on the one shared retriever just before the
    // factory call. The next call overwrites that flag, so tests that mix both kinds depend on a
    // pipeline keeping the mode it was built with.
    std::shared_ptr<RtcpDestinationFactory::Pipeline> CreateCountedBy(
        const std::shared_ptr<const IRtcpStatisticsHandlerFactory>& legStatistics, Type type,
        const std::optional<rtp::parsing::RtpSsrc>& ssrc, bool protectedLeg,
        const std::shared_ptr<test::CollectingFilter>& end) {
        retriever->enabled = protectedLeg;
        std::shared_ptr<RtcpDestinationFactory::Pipeline> pipeline;
        std::unique_ptr<disposable::IDisposable> registration;
        // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions
        // that return void. After a failure the caller may therefore get a null pipeline.
        EXPECT_TRUE(factory.TryCreateRtcpDestinationPipeline(type, ssrc, legStatistics, retriever, hop, {}, {end},
                                                             logger, &pipeline, &registration));
        // Disposing the registration ends the leg's statistics, so it is held until the fixture
        // goes rather than dropped on return.
        registrations.push_back(std::move(registration));
        return pipeline;
    }
    // Decodes the hex again on each call. In the two-thread test both feeders call this at once,
    // so readers and toPayload are used from two threads.
    std::shared_ptr<pipeline::Payload> Payload(const std::string& hex) {
        return test::PayloadOf(readers, *toPayload, FromHex(hex));
    }

    // Members are built in the order they stand here and later ones use earlier ones: the
    // dispatcher comes from services, hop takes the dispatcher, toPayload takes readers and clock,
    // and the factory takes several of them. Reordering them would pass on objects that are not
    // yet constructed.
    tavrin::test::ThreadingTestServices services;
    std::shared_ptr<threading::IDispatcher> dispatcher =
        services.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            256, "RtcpSend", threading::ProducerConsumerOverflowPolicy::Fail, true);
    // Handed to each pipeline the tests build, so payloads fed from different threads meet on one
    // dispatcher and get one common order there.
    std::shared_ptr<RtcpPayloadFilter> hop = std::make_shared<test::PostingFilter>(dispatcher);
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("RtcpSendPipelineTest", 7u, false);
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    parsing::RtcpMessageReaderFactory readers{bufferFactory};
    // Tests move this clock by hand, which makes the PLI throttling depend on Advance and not on
    // how fast the machine runs.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<RtcpMessageToPipelinePayloadConverter> toPayload =
        std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock);
    std::shared_ptr<test::FakeStatisticsHandlerFactory> statistics =
        std::make_shared<test::FakeStatisticsHandlerFactory>();
    RtcpDestinationFactory factory{
        std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger),
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader()),
        toPayload,
        bufferFactory,
        std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
        std::make_shared<rtp::RtpPayloadCryptographerFactory>(bufferFactory),
        readers.GetIndexWriter(),
        clock,
        std::make_shared<logging::Logger>("RtcpDestinationFactory", boost::none, false)};
    // Stands in for the DTLS side and has three settings the tests use: enabled selects a
    // protected leg, succeeds decides the outcome of the lookup, and candidates holds the keys it
    // finds.
    std::shared_ptr<protocol::test::FakeDtlsContextRetriever> retriever =
        std::make_shared<protocol::test::FakeDtlsContextRetriever>();
    // Declared last and so destroyed first among the members, while the factory and statistics
    // still exist, but after the destructor body has let go of the dispatcher.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
};

// Two pipelines of the same sender are fed from two threads at once. If each kept its own index
// counter, both would start at 0 and the indexes would repeat under one key.
TEST_F(RtcpSendPipelineTest, IndexesRiseAcrossEveryPipelineOfASenderAndLibsrtpTakesEveryPacket) {
    const auto end = std::make_shared<test::CollectingFilter>();
    const auto first = Create(Type::kOrigin, std::nullopt, true, end);
    const auto second = Create(Type::kOrigin, std::nullopt, true, end);
    constexpr size_t kPerThread = 40;
    auto feed = [&](const std::shared_ptr<RtcpDestinationFactory::Pipeline>& pipeline) {
        for (size_t count = 0; count < kPerThread; ++count) {
            // Alternates RR with SDES (even counts) and RR with NACK (odd counts). The PLI entry
            // is left out on purpose: the clock stands still here, so repeated PLIs would be held
            // back and the total would fall short of 80.
            pipeline->ApplyFilters(Payload(kCompounds[count % 2 == 0 ? 0 : 2].hex));
        }
    };
    std::thread one(feed, first);
    std::thread two(feed, second);
    one.join();
    two.join();
    // Joining the feeders only shows that the payloads were handed over. The dispatcher may still
    // be working through them, so the test waits for the full 80.
    const auto sent = end->WaitFor(2 * kPerThread);
    ASSERT_EQ(sent.size(), 2 * kPerThread);

    protocol::test::LibsrtpSession libsrtp(false, kKeyAndSalt, protocol::test::LibsrtpSession::Direction::Inbound,
                                           kSsrc);
    // Starts at -1 so that index 0 passes the strictly-greater check. It is signed and 64 bits
    // wide so that comparing a 31-bit index with -1 does not wrap.
    int64_t lastIndex = -1;
    for (const auto& payload : sent) {
        auto bytes = BytesOf(payload->GetBuffer2());
        // The trailer is 14 bytes, a 4-byte word with E flag and index plus the 10-byte tag of
        // this profile, and the 8 bytes are the RTCP header and sender SSRC. Stopping here also
        // keeps the subtraction below from wrapping on a short packet.
        ASSERT_GE(bytes.size(), 14u + 8u);
        const size_t at = bytes.size() - 14;
        // Big-endian word: the top bit is the E flag (encrypted), the low 31 bits are the index.
        // Bytes 80 00 00 05 give 0x80000005, that is, encrypted with index 5.
        const uint32_t word = static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
                              static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        EXPECT_NE(word & 0x80000000u, 0u) << "E flag";
        EXPECT_GT(static_cast<int64_t>(word & 0x7fffffffu), lastIndex) << "indexes of one sender rise strictly";
        lastIndex = word & 0x7fffffffu;
        // Unprotects in place and leaves the plain compound in the buffer, so the trailer has to
        // be read before this call.
        ASSERT_EQ(libsrtp.UnprotectRtcp(&bytes), srtp_err_status_ok) << "index " << lastIndex;
        // How the two threads interleave is not fixed, so either of the two compounds may turn up
        // at any position.
        EXPECT_TRUE(ToHex(bytes) == ToHex(FromHex(kCompounds[0].hex)) ||
                    ToHex(bytes) == ToHex(FromHex(kCompounds[2].hex)));
    }
    // 80 indexes that rise strictly from 0 or more and end at 79 can only be 0 to 79, so this
    // check together with the one in the loop rules out gaps.
    EXPECT_EQ(lastIndex, static_cast<int64_t>(2 * kPerThread - 1)) << "one counter for the sender, no gaps";
    for (const auto& thread : end->Threads()) {
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(thread, end->Threads().front()) << "every payload leaves on the pipeline's thread";
    }
}

TEST_F(RtcpSendPipelineTest, WritesEachCompoundAsGivenInTheClearAndProtectedForLibsrtp) {
    const auto clear = std::make_shared<test::CollectingFilter>();
    const auto secured = std::make_shared<test::CollectingFilter>();
    const auto clearPipeline = Create(Type::kSubscription, rtp::parsing::RtpSsrc(kSsrc), false, clear);
    const auto securedPipeline = Create(Type::kSubscription, rtp::parsing::RtpSsrc(kSsrc), true, secured);
    // Each pipeline gets just one PLI, so none is held back although the clock does not move. Both
    // send theirs at the same instant, so this also needs throttling to be separate for these two
    // pipelines.
    for (const auto& compound : kCompounds) {
        clearPipeline->ApplyFilters(Payload(compound.hex));
        securedPipeline->ApplyFilters(Payload(compound.hex));
    }
    const auto clearSent = clear->WaitFor(kCompounds.size());
    const auto securedSent = secured->WaitFor(kCompounds.size());
    // Fatal, because the loops below index both results by the position in kCompounds.
    ASSERT_EQ(clearSent.size(), kCompounds.size());
    ASSERT_EQ(securedSent.size(), kCompounds.size());
    protocol::test::LibsrtpSession libsrtp(false, kKeyAndSalt, protocol::test::LibsrtpSession::Direction::Inbound,
                                           kSsrc);
    for (size_t index = 0; index < kCompounds.size(); ++index) {
        SCOPED_TRACE(kCompounds[index].name);
        EXPECT_EQ(clearSent[index]->GetMediaType(), pipeline::MediaType::kRtcp);
        EXPECT_EQ(ToHex(BytesOf(clearSent[index]->GetBuffer2())), ToHex(FromHex(kCompounds[index].hex)));
        EXPECT_EQ(securedSent[index]->GetMediaType(), pipeline::MediaType::kSrtcp);
        auto bytes = BytesOf(securedSent[index]->GetBuffer2());
        ASSERT_EQ(libsrtp.UnprotectRtcp(&bytes), srtp_err_status_ok);
        EXPECT_EQ(ToHex(bytes), ToHex(FromHex(kCompounds[index].hex)));
    }
    EXPECT_EQ(statistics->types,
              (std::vector<rtp::StatisticsType>{rtp::StatisticsType::Outgoing, rtp::StatisticsType::Outgoing}));
    EXPECT_EQ(statistics->ssrcs[0], rtp::parsing::RtpSsrc(kSsrc));

    // Placed after the byte and libsrtp checks so that those still run on a host without tshark.
    if (tavrin::test::ExternalProcess::Run({"tshark", "--version"}).exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    tavrin::test::ScratchDirectory directory("tavrin-rtcp-send");
    const std::string path = directory.File("send.pcap");
    protocol::test::PcapWriter pcap(path);
    for (const auto& payload : clearSent) {
        // The port must match the udp.port==5005 rule below, which is what makes tshark decode the
        // datagrams as RTCP.
        pcap.Write(5005, 5005, BytesOf(payload->GetBuffer2()));
    }
    pcap.Close();
    // Prints one line per packet with four fields split by '|', and repeated values within a field
    // joined by commas. A good RR with SDES gives a line that begins "201,202|0x11223344" and ends
    // "||".
    const auto result = tavrin::test::ExternalProcess::Run({"tshark",
                                                            "-r",
                                                            path,
                                                            "-d",
                                                            "udp.port==5005,rtcp",
                                                            "-T",
                                                            "fields",
                                                            "-E",
                                                            "separator=|",
                                                            "-E",
                                                            "occurrence=a",
                                                            "-E",
                                                            "aggregator=,",
                                                            "-e",
                                                            "rtcp.pt",
                                                            "-e",
                                                            "rtcp.senderssrc",
                                                            "-e",
                                                            "_ws.malformed",
                                                            "-e",
                                                            "_ws.expert.severity"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> lines;
    // Trimming removes the final newline, which would otherwise yield an extra empty line and
    // break the count.
    boost::algorithm::split(lines, boost::algorithm::trim_copy(result.output), boost::is_any_of("\n"));
    ASSERT_EQ(lines.size(), kCompounds.size()) << result.output;
    for (size_t index = 0; index < kCompounds.size(); ++index) {
        EXPECT_EQ(lines[index].substr(0, lines[index].find('|')), kCompounds[index].tsharkTypes);
        // Ten characters are "0x" and eight digits. Only the first SSRC is compared, as the field
        // may list several.
        EXPECT_EQ(lines[index].substr(lines[index].find('|') + 1, 10), "0x11223344");
        // The malformed and expert fields come last, so a line ends in "||" only if both are
        // empty.
        EXPECT_EQ(lines[index].substr(lines[index].size() - 2), "||") << lines[index] << ": malformed or expert note";
    }
}

// Timeline: a PLI at 0 ms is sent, one at 10 ms is held back, an RR with SDES at 10 ms passes
// because only PLIs are throttled, and a PLI at 30 ms is sent again. Four go in and three come
// out.
TEST_F(RtcpSendPipelineTest, APictureLossIndicationTooSoonIsNeitherCountedNorSent) {
    const auto end = std::make_shared<test::CollectingFilter>();
    const auto pipeline = Create(Type::kOrigin, std::nullopt, true, end);
    const auto& pli = kCompounds[1].hex;
    auto send = [&](const std::string& hex) {
        std::promise<void> done;
        pipeline->ApplyFilters(Payload(hex));
        // The marker is queued behind the payload on the same dispatcher, so once it has run the
        // payload has been dealt with. Without this wait the clock could advance before the
        // pipeline looked at it.
        dispatcher->Post([&] { done.set_value(); }, "test");
        done.get_future().wait();
    };
    send(pli);
    clock->Advance(10ms);
    send(pli);
    send(kCompounds[0].hex);
    clock->Advance(20ms);
    send(pli);
    const auto sent = end->WaitFor(3);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(statistics->handlers[0]->messages, 3) << "the held-back one is not counted";
    for (size_t index = 0; index < sent.size(); ++index) {
        // The packets carry 0, 1 and 2. Had the held-back PLI taken a number, the RR with SDES
        // after it would carry 2 instead of 1.
        EXPECT_EQ(sent[index]->GetSequenceNumber(), index) << "a held-back message uses up no index";
    }
}

// One factory serves every leg: what a leg sends is counted by the statistics that leg was given, and
// by no other leg's.
TEST_F(RtcpSendPipelineTest, OneFactoryCountsEachLegUnderItsOwnStatistics) {
    const auto other = std::make_shared<test::FakeStatisticsHandlerFactory>();
    const auto end = std::make_shared<test::CollectingFilter>();
    const auto subscription =
        CreateCountedBy(statistics, Type::kSubscription, rtp::parsing::RtpSsrc(kSsrc), false, end);
    const auto origin = CreateCountedBy(other, Type::kOrigin, std::nullopt, true, end);
    // Null statistics mean that the leg is not counted, but it still has to send.
    const auto uncounted = CreateCountedBy(nullptr, Type::kOrigin, std::nullopt, false, end);
    subscription->ApplyFilters(Payload(kCompounds[0].hex));
    for (int count = 0; count < 2; ++count) {
        origin->ApplyFilters(Payload(kCompounds[0].hex));
    }
    uncounted->ApplyFilters(Payload(kCompounds[2].hex));
    // One collector serves the three legs: 1 from the subscription, 2 from the origin and 1 from
    // the uncounted leg.
    ASSERT_EQ(end->WaitFor(4).size(), 4u) << "every leg sends, the uncounted one too";

    // Exactly one handler in each statistics factory shows that no leg asked for a handler from a
    // factory it was not given.
    ASSERT_EQ(statistics->handlers.size(), 1u);
    EXPECT_EQ(statistics->types.back(), rtp::StatisticsType::Outgoing);
    EXPECT_EQ(statistics->ssrcs.back(), std::optional<rtp::parsing::RtpSsrc>(rtp::parsing::RtpSsrc(kSsrc)));
    EXPECT_EQ(statistics->handlers.back()->messages, 1);
    ASSERT_EQ(other->handlers.size(), 1u);
    EXPECT_EQ(other->ssrcs.back(), std::nullopt);
    EXPECT_EQ(other->handlers.back()->messages, 2);
}

TEST_F(RtcpSendPipelineTest, RefusesWithoutLocalKeysAndRequiresTheSsrcOfASubscription) {
    std::shared_ptr<RtcpDestinationFactory::Pipeline> pipeline;
    std::unique_ptr<disposable::IDisposable> registration;
    // Covers a lookup that fails, then one that succeeds but finds no local key. Both must return
    // false and leave the outputs null. The missing SSRC does not throw here, so the refusal over
    // keys has to come before that check.
    for (const bool succeeds : {false, true}) {
        retriever->succeeds = succeeds;
        retriever->candidates[protocol::crypto::CryptoType::Local].clear();
        EXPECT_FALSE(factory.TryCreateRtcpDestinationPipeline(Type::kSubscription, std::nullopt, statistics, retriever,
                                                              hop, {}, {}, logger, &pipeline, &registration));
        EXPECT_EQ(pipeline, nullptr);
        EXPECT_EQ(registration, nullptr);
    }
    EXPECT_TRUE(statistics->types.empty()) << "no statistics made for a pipeline not built";
    // With protection off no keys are needed, so the call now gets as far as the missing SSRC,
    // which throws instead of returning false.
    retriever->enabled = false;
    EXPECT_THROW(factory.TryCreateRtcpDestinationPipeline(Type::kSubscription, std::nullopt, statistics, retriever, hop,
                                                          {}, {}, logger, &pipeline, &registration),
                 std::exception);
    // The same keyless retriever is enough for a clear origin. SSRC 5 is passed to show that it
    // does not reach the statistics.
    ASSERT_TRUE(factory.TryCreateRtcpDestinationPipeline(Type::kOrigin, rtp::parsing::RtpSsrc(5), statistics, retriever,
                                                         hop, {}, {}, logger, &pipeline, &registration));
    EXPECT_EQ(statistics->ssrcs.back(), std::nullopt) << "an origin counts over the key lookup, not one SSRC";
    EXPECT_FALSE(*statistics->disposedFlags.back());
    registration.reset();
    EXPECT_TRUE(*statistics->disposedFlags.back()) << "the registration ends the statistics";
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
