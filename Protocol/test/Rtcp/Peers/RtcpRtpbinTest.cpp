// GStreamer's rtpbin as a live peer on loopback. Sending mu-law audio, its sender reports and source
// descriptions read to what its RTP stream shows: the stream's SSRC, counts that match the packets and
// payload octets it sent, NTP and RTP timestamps that advance together. Receiving VP8 from us with one
// packet missing, in the AVPF profile with retransmission on, its receiver report covers our stream and
// its generic NACK asks for the missing sequence number; its depayloader asks for a key frame, which
// rtpbin sends as a PLI or, when the caps offer only "ccm fir", as a FIR.
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/HostCapability.h"
#include "LoopbackDatagramSocket.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpReportPacketReportBlock.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/ReceiverReportCalculator.h"
#include "RtcpPacketDescription.h"
#include "Rtp/RtpStatisticsRecordFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace test {
namespace {

using namespace parsing;
using namespace std::chrono_literals;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::MakeFragmented;

// Goes into the header of every RTP packet the tests send, and the report blocks and feedback that
// come back must name it.
constexpr uint32_t kOurSsrc = 0x11223344;
// Seconds from 1900 (NTP) to 1970 (Unix).
constexpr uint64_t kRtcpRtpbinNtpToUnixSeconds = 2208988800u;

// Needs at + 4 bytes in the vector, as nothing is checked here. The tests read an RTP header with
// it: offset 4 is the timestamp, offset 8 the SSRC. The casts come before the shifts so that a
// high byte of 0x80 or more does not shift into the sign bit of an int.
uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

template <typename Packet>
std::vector<const Packet*> PacketsOf(const RtcpDecryptedCompoundMessage& message) {
    // The pointers belong to the message, which must outlive the result. Packets of other types
    // are skipped, the rest keep their order, and no match gives an empty vector.
    std::vector<const Packet*> packets;
    for (const auto& packet : message.GetPackets()) {
        if (const auto* typed = dynamic_cast<const Packet*>(packet.get())) {
            packets.push_back(typed);
        }
    }
    return packets;
}

// Items of the first chunk of a source description, by type.
std::map<RtcpSourceDescriptionMessageType, std::string> ItemsOf(const RtcpSourceDescriptionPacket& sdes) {
    std::map<RtcpSourceDescriptionMessageType, std::string> items;
    // A description without chunks makes at(0) throw, which fails the test.
    for (const auto& item : sdes.GetSourceDescriptionChunks().at(0)->GetSourceDescriptionItems()) {
        const auto* known = dynamic_cast<const RtcpUnknownSourceDescriptionItem*>(item.get());
        const auto text = known == nullptr ? std::vector<uint8_t>() : BytesOf(known->GetContent());
        // A type that occurs twice keeps its last text. An item whose content cannot be read is
        // entered with empty text, so the type is still found.
        items[item->GetSourceDescriptionMessageType()] = std::string(text.begin(), text.end());
    }
    return items;
}

// Shared ground of the rtpbin tests: it checks that GStreamer has what their pipelines use, and it
// parses datagrams into compounds through one factory. Each test then launches its own pipeline.
class RtcpRtpbinTest : public ::testing::Test {
protected:
    // The list covers the elements of all the pipelines below, so an element added to one of them
    // belongs here too. gst-inspect-1.0 exits with 0 when the element exists.
    void SetUp() override {
        for (const char* element : {"rtpbin", "audiotestsrc", "mulawenc", "rtppcmupay", "rtppcmudepay", "udpsink",
                                    "udpsrc", "rtpvp8depay", "fakesink"}) {
            const auto probe = tavrin::test::ExternalProcess::Run({"gst-inspect-1.0", "--exists", element});
            if (probe.exitCode != 0) {
                TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY(std::string("GStreamer's ") + element +
                                                    " is not installed (gstreamer1.0-tools, -plugins-base, -good)");
            }
        }
    }

    // Parses one datagram as a whole compound. A failure is recorded with EXPECT, because a fatal
    // assertion cannot be used in a function that returns a value, so callers check the result for
    // null before they use it.
    std::shared_ptr<RtcpDecryptedCompoundMessage> Read(const std::vector<uint8_t>& datagram) const {
        const memory::Buffer2 buffer = MakeFragmented({datagram});
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        EXPECT_TRUE(factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(
            memory::Buffer2View<const uint8_t*>(buffer), 0, &message))
            << tavrin::crypto::test::ToHex(datagram);
        return message;
    }

    // RTCP every 300 ms instead of every 5 s, so a run takes a second or two.
    static constexpr char kFastRtcp[] = "rtpsession0::rtcp-min-interval=300000000";
    // The reader factory holds for the whole test, and Read reaches it from a const method.
    const RtcpMessageReaderFactory factory{std::make_shared<memory::BufferFactory>()};
};

TEST_F(RtcpRtpbinTest, ReadsSenderReportsAndSourceDescriptionsOfItsStream) {
    // Both sockets exist before the pipeline starts, because their port numbers go into its
    // arguments and its first packets must find a listener.
    const LoopbackDatagramSocket rtp;
    const LoopbackDatagramSocket rtcp;
    // 160 samples a buffer: 20 ms packets of 160 payload octets.
    // A jitter buffer of a second leaves time to ask for the missing packet when our packets come late.
    tavrin::test::ExternalProcess gstreamer({"gst-launch-1.0",
                                             "-q",
                                             "rtpbin",
                                             "name=r",
                                             kFastRtcp,
                                             "audiotestsrc",
                                             "is-live=true",
                                             "samplesperbuffer=160",
                                             "!",
                                             "audio/x-raw,rate=8000,channels=1",
                                             "!",
                                             "mulawenc",
                                             "!",
                                             "rtppcmupay",
                                             "!",
                                             "r.send_rtp_sink_0",
                                             "r.send_rtp_src_0",
                                             "!",
                                             "udpsink",
                                             "host=127.0.0.1",
                                             "port=" + std::to_string(rtp.GetPort()),
                                             "r.send_rtcp_src_0",
                                             "!",
                                             "udpsink",
                                             "host=127.0.0.1",
                                             "port=" + std::to_string(rtcp.GetPort()),
                                             "sync=false",
                                             "async=false"});
    std::vector<std::vector<uint8_t>> rtpPackets;
    std::vector<std::shared_ptr<RtcpDecryptedCompoundMessage>> reports;
    // Wall clock times, one per report and at the same index, since the NTP timestamps they are
    // compared with are wall clock too. The deadlines use the steady clock, which a clock
    // adjustment does not move.
    std::vector<std::chrono::system_clock::time_point> arrivals;
    const auto deadline = std::chrono::steady_clock::now() + 8s;
    // Each round first empties the RTP socket without waiting, then gives RTCP up to 10 ms, so the
    // 20 ms media packets do not pile up while the loop waits for a report.
    while (reports.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        for (auto packet = rtp.Receive(0ms); !packet.empty(); packet = rtp.Receive(0ms)) {
            rtpPackets.push_back(packet);
        }
        // An empty datagram means the wait ran out, and the loop simply tries again until the
        // deadline.
        const auto datagram = rtcp.Receive(10ms);
        if (!datagram.empty()) {
            const auto message = Read(datagram);
            ASSERT_NE(message, nullptr);
            reports.push_back(message);
            arrivals.push_back(std::chrono::system_clock::now());
        }
    }
    // rtpbin counts a packet before it leaves, so the last ones counted may come after the report.
    const auto drained = std::chrono::steady_clock::now() + 200ms;
    // Only RTP is read here. A fixed time is used because there is no packet that marks the end of
    // a live stream.
    while (std::chrono::steady_clock::now() < drained) {
        auto packet = rtp.Receive(10ms);
        if (!packet.empty()) {
            rtpPackets.push_back(std::move(packet));
        }
    }
    // The pipeline's own output is the best clue when reports fail to come, for example when an
    // element refused its caps.
    ASSERT_EQ(reports.size(), 3u) << gstreamer.ReadOutput();
    ASSERT_GE(rtpPackets.size(), 10u);
    // The SSRC is read from the stream instead of being set on the command line, so the reports
    // are checked against what was really sent.
    const uint32_t ssrc = BigEndian32(rtpPackets[0], 8);

    // Points into a message held by reports, so it stays valid from one round to the next.
    const RtcpSenderReportPacket* previous = nullptr;
    for (size_t index = 0; index < reports.size(); ++index) {
        SCOPED_TRACE(index);
        const auto& message = *reports[index];
        // The sizes are asserted, not merely expected, because the code below takes element 0 of
        // each list.
        ASSERT_EQ(message.GetPackets().size(), 2u);
        const auto senderReports = PacketsOf<RtcpSenderReportPacket>(message);
        const auto descriptions = PacketsOf<RtcpSourceDescriptionPacket>(message);
        ASSERT_EQ(senderReports.size(), 1u);
        ASSERT_EQ(descriptions.size(), 1u);
        const auto& sr = *senderReports[0];
        EXPECT_EQ(sr.GetSenderSsrc().ssrcIdentifier, ssrc);
        // This rtpbin receives no media, so it has nobody to report on.
        EXPECT_TRUE(sr.GetReportBlocks().empty());
        const auto& info = sr.GetSenderInfo();
        // Every packet counted has reached us, each with 160 payload octets.
        ASSERT_GE(rtpPackets.size(), info.sendersPacketCount);
        EXPECT_GT(info.sendersPacketCount, 0u);
        // Octets count payload only, without the 12 byte header: 15 packets make 2400.
        EXPECT_EQ(info.sendersOctetCount, 160u * info.sendersPacketCount);
        // Takes the first packets received as the ones counted, which holds while loopback
        // delivers in order without loss. The exact size also shows that the header has no CSRC
        // list or extension.
        for (uint32_t packet = 0; packet < info.sendersPacketCount; ++packet) {
            ASSERT_EQ(rtpPackets[packet].size(), 12u + 160u);
        }
        // The wall clock as NTP, to within a second of our arrival time.
        const double unixSeconds =
            std::chrono::duration<double>(arrivals[index].time_since_epoch()).count() + kRtcpRtpbinNtpToUnixSeconds;
        // The NTP timestamp is 32.32 fixed point, so dividing by 2 to the 32nd gives seconds with
        // their fraction.
        EXPECT_NEAR(static_cast<double>(info.ntpTimestamp) / 4294967296.0, unixSeconds, 1.0);
        // The RTP timestamp of the report lies with those of the packets sent by then (8000 Hz).
        const uint32_t lastCounted = BigEndian32(rtpPackets[info.sendersPacketCount - 1], 4);
        // The signed difference allows the report to lie on either side of the packet and survives
        // a wrap: 0x00000010 against 0xfffffff0 is 32, not some four thousand million. At 8000 Hz,
        // 800 units are the 100 ms.
        EXPECT_LT(std::abs(static_cast<int32_t>(info.rtpTimestamp - lastCounted)), 800) << "within 100 ms";
        if (previous != nullptr) {
            // From the second report on, each one is compared with the one before it, so the
            // counts must grow strictly.
            const auto& before = previous->GetSenderInfo();
            EXPECT_GT(info.sendersPacketCount, before.sendersPacketCount);
            EXPECT_GT(info.sendersOctetCount, before.sendersOctetCount);
            const double ntpSeconds = static_cast<double>(info.ntpTimestamp - before.ntpTimestamp) / 4294967296.0;
            // Subtracting as unsigned 32 bit values keeps the distance right across a wrap of the
            // RTP timestamp; 2400 units come out as 0.3 s.
            const double rtpSeconds = static_cast<uint32_t>(info.rtpTimestamp - before.rtpTimestamp) / 8000.0;
            // RTCP intervals are randomised around the configured minimum, so the floor sits well
            // below 300 ms.
            EXPECT_GT(ntpSeconds, 0.1);
            // 5 ms are 40 clock units, the room left between the two clocks of one report pair.
            EXPECT_NEAR(rtpSeconds, ntpSeconds, 0.005);
        }
        previous = &sr;

        const auto& sdes = *descriptions[0];
        ASSERT_EQ(sdes.GetSourceDescriptionChunks().size(), 1u);
        // Ties the description to the stream as the report does: both packets must name the SSRC
        // seen in the RTP headers.
        EXPECT_EQ(sdes.GetSourceDescriptionChunks()[0]->GetSsrc().GetValue(), ssrc);
        const auto items = ItemsOf(sdes);
        // The CNAME is made by rtpbin, so only its user@host shape is checked. A missing item
        // makes at() throw and the test fail.
        EXPECT_NE(items.at(RtcpSourceDescriptionMessageType::kCname).find('@'), std::string::npos);
        EXPECT_EQ(items.at(RtcpSourceDescriptionMessageType::kTool), "GStreamer");
    }
}

// A VP8 packet of ours: payload descriptor with S set, then a key frame header (320 x 240) or a delta frame.
std::vector<uint8_t> Vp8Packet(uint16_t sequenceNumber, uint32_t timestamp, bool keyFrame) {
    // The second byte sets the marker bit, as each packet is a whole frame, and payload type 96,
    // which must match the caps given to udpsrc. The masks on the SSRC bytes are needed because a
    // braced list refuses a constant that does not fit in uint8_t.
    std::vector<uint8_t> packet = {0x80,
                                   0x80 | 96,
                                   static_cast<uint8_t>(sequenceNumber >> 8),
                                   static_cast<uint8_t>(sequenceNumber),
                                   static_cast<uint8_t>(timestamp >> 24),
                                   static_cast<uint8_t>(timestamp >> 16),
                                   static_cast<uint8_t>(timestamp >> 8),
                                   static_cast<uint8_t>(timestamp),
                                   kOurSsrc >> 24,
                                   kOurSsrc >> 16 & 0xff,
                                   kOurSsrc >> 8 & 0xff,
                                   kOurSsrc & 0xff,
                                   0x10};
    // The lowest bit of the first frame byte tells the two apart: 0 in 0x10 for a key frame, 1 in
    // 0x11 for a delta frame. The last four bytes of the key frame hold the size, low byte first:
    // 0x0140 is 320 and 0x00f0 is 240.
    if (keyFrame) {
        packet.insert(packet.end(), {0x10, 0x02, 0x00, 0x9d, 0x01, 0x2a, 0x40, 0x01, 0xf0, 0x00});
    } else {
        packet.insert(packet.end(), {0x11, 0x02, 0x00});
    }
    // Twenty zero bytes stand for the frame data, which makes 43 bytes for a key frame and 36 for
    // a delta frame. Nothing in the pipeline decodes them: the depayloader feeds a fakesink.
    packet.resize(packet.size() + 20);
    return packet;
}

// One way of offering key frame requests to rtpbin, with the kind of request that must come back
// for it.
struct KeyFrameRequestCase {
    const char* capsField;  // what rtpbin is told our stream accepts
    bool fullIntraRequest;  // FIR rather than PLI
};

// gtest finds this by argument lookup and prints the caps field in its messages instead of the raw
// bytes of the struct.
void PrintTo(const KeyFrameRequestCase& keyFrameRequestCase, std::ostream* stream) {
    *stream << keyFrameRequestCase.capsField;
}

// Takes the element probe and Read from the base fixture and adds only the parameter.
class RtcpRtpbinFeedbackTest : public RtcpRtpbinTest, public ::testing::WithParamInterface<KeyFrameRequestCase> {};

// Sends 30 VP8 packets with one left out while reading rtpbin's RTCP, and goes on until a report
// covers the last packet, the gap has been asked for and a key frame request has arrived.
TEST_P(RtcpRtpbinFeedbackTest, ReadsReceiverReportsNacksAndKeyFrameRequestsForOurStream) {
    constexpr uint16_t kFirst = 1000;
    constexpr uint16_t kPackets = 30;
    // Sequence number 1010, far enough from both ends that packets before and after it reveal the
    // gap.
    constexpr uint16_t kMissing = kFirst + 10;
    const LoopbackDatagramSocket media;
    const LoopbackDatagramSocket rtcp;
    uint16_t rtpbinPort = 0;
    {
        // Borrows a port number: the socket goes away at the end of the inner scope, before the
        // pipeline starts, so that udpsrc can bind the same number.
        const LoopbackDatagramSocket free;
        rtpbinPort = free.GetPort();
    }
    // udpsrc cannot learn the format from the datagrams, so the caps state it. The field from the
    // parameter decides which key frame request rtpbin may send.
    const std::string caps =
        std::string("application/x-rtp,media=video,clock-rate=90000,encoding-name=VP8,payload=96,") +
        GetParam().capsField + "=(boolean)true";
    // A jitter buffer of a second leaves time to ask for the missing packet when our packets come late.
    tavrin::test::ExternalProcess gstreamer({"gst-launch-1.0",
                                             "rtpbin",
                                             "name=r",
                                             "do-retransmission=true",
                                             "latency=1000",
                                             "rtp-profile=avpf",
                                             kFastRtcp,
                                             "udpsrc",
                                             "address=127.0.0.1",
                                             "port=" + std::to_string(rtpbinPort),
                                             "caps=" + caps,
                                             "!",
                                             "r.recv_rtp_sink_0",
                                             "r.",
                                             "!",
                                             "rtpvp8depay",
                                             "request-keyframe=true",
                                             "!",
                                             "fakesink",
                                             "r.send_rtcp_src_0",
                                             "!",
                                             "udpsink",
                                             "host=127.0.0.1",
                                             "port=" + std::to_string(rtcp.GetPort()),
                                             "sync=false",
                                             "async=false"});
    // The socket is bound once the live pipeline has been set to PAUSED.
    const auto deadline = std::chrono::steady_clock::now() + 8s;
    // Packets sent before udpsrc is bound would be lost and spoil the counts. The loop searches
    // the printed output, so this pipeline must run without the -q of the sending one.
    while (gstreamer.ReadOutput().find("does not need PREROLL") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << gstreamer.ReadOutput();
        // A result of -1 means the process is still running after 10 ms. An early exit ends the
        // test here with the output instead of using up the deadline.
        ASSERT_EQ(gstreamer.Wait(10ms), -1) << gstreamer.ReadOutput();
    }

    // A set, because rtpbin may ask for the same number more than once.
    std::set<uint16_t> nacked;
    // These pointers lead into the compounds kept in messages. Dropping a message would leave them
    // dangling.
    std::vector<const RtcpReportPacketReportBlock*> blocks;
    std::vector<uint8_t> firSequenceNumbers;
    size_t pictureLossIndications = 0;
    std::vector<std::shared_ptr<RtcpDecryptedCompoundMessage>> messages;
    // Zero means that no compound has been read yet.
    uint32_t rtpbinSsrc = 0;
    std::string cname;
    uint16_t sent = 0;
    auto nextSend = std::chrono::steady_clock::now();
    // All four parts must hold: everything sent, the latest block up to 1029, the gap asked for,
    // and a key frame request of the kind the case expects. The empty check comes first, as back()
    // on an empty vector is undefined.
    const auto done = [&] {
        return sent == kPackets && !blocks.empty() &&
               blocks.back()->extendedHighestSequenceNumberReceived == kFirst + kPackets - 1u &&
               nacked.count(kMissing) != 0 &&
               (GetParam().fullIntraRequest ? !firSequenceNumbers.empty() : pictureLossIndications != 0);
    };
    // The deadline set before the start also covers this loop, so a slow start leaves less time
    // for the exchange.
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        if (sent < kPackets && std::chrono::steady_clock::now() >= nextSend) {
            const uint16_t sequenceNumber = kFirst + sent;
            // The missing packet still uses up its number, its timestamp and its 33 ms slot, so
            // the receiver sees the gap a real loss would leave.
            if (sequenceNumber != kMissing) {
                // 3000 units at 90 kHz are a frame of 33.3 ms. Only the first packet is a key
                // frame.
                media.SendTo(rtpbinPort, Vp8Packet(sequenceNumber, 3000u * sent, sent == 0));
            }
            ++sent;
            // Adding to the planned time, not to the present one, lets a late round catch up
            // instead of slowing the whole stream.
            nextSend += 33ms;
        }
        // The short wait bounds how late the next packet can leave.
        const auto datagram = rtcp.Receive(5ms);
        if (datagram.empty()) {
            continue;
        }
        const auto message = Read(datagram);
        ASSERT_NE(message, nullptr);
        // Keeps the compound, and with it the blocks pointed to, alive until the checks after the
        // loop.
        messages.push_back(message);
        // Any failure further down in this round prints the datagram in hex.
        SCOPED_TRACE(tavrin::crypto::test::ToHex(datagram));
        // Each compound: a receiver report and rtpbin's CNAME first, then any feedback.
        ASSERT_GE(message->GetPackets().size(), 2u);
        const auto* rr = dynamic_cast<const RtcpReceiverReportPacket*>(message->GetPackets()[0].get());
        const auto* sdes = dynamic_cast<const RtcpSourceDescriptionPacket*>(message->GetPackets()[1].get());
        ASSERT_NE(rr, nullptr);
        ASSERT_NE(sdes, nullptr);
        // The first compound fixes rtpbin's SSRC and CNAME; this one and all later ones must
        // repeat them.
        if (rtpbinSsrc == 0) {
            rtpbinSsrc = rr->GetSenderSsrc().ssrcIdentifier;
            cname = ItemsOf(*sdes).at(RtcpSourceDescriptionMessageType::kCname);
        }
        EXPECT_EQ(rr->GetSenderSsrc().ssrcIdentifier, rtpbinSsrc);
        EXPECT_EQ(sdes->GetSourceDescriptionChunks().at(0)->GetSsrc().GetValue(), rtpbinSsrc);
        EXPECT_EQ(ItemsOf(*sdes).at(RtcpSourceDescriptionMessageType::kCname), cname);
        for (const auto& block : rr->GetReportBlocks()) {
            EXPECT_EQ(block->mediaSsrc, kOurSsrc);
            EXPECT_GE(block->extendedHighestSequenceNumberReceived, kFirst);
            // A report cannot be ahead of us: with 11 numbers used up, the highest may be 1010 at
            // most.
            EXPECT_LT(block->extendedHighestSequenceNumberReceived, kFirst + sent);
            blocks.push_back(block.get());
        }
        // One compound can hold several NACK packets, so the numbers of each are gathered.
        for (const auto* nack : PacketsOf<RtcpGenericNackPacket>(*message)) {
            EXPECT_EQ(nack->GetTransportLayerFeedbackPacketHeader().senderSsrc.ssrcIdentifier, rtpbinSsrc);
            EXPECT_EQ(nack->GetTransportLayerFeedbackPacketHeader().mediaSsrc, kOurSsrc);
            for (const uint16_t number : LostSequenceNumbers(*nack)) {
                // rtpbin also asks for the next one it expects when that one is late.
                EXPECT_GE(number, kFirst);
                // Allows 1030, one past the last number sent.
                EXPECT_LE(number, kFirst + kPackets);
                nacked.insert(number);
            }
        }
        for (const auto* pli : PacketsOf<RtcpPictureLossIndicationPacket>(*message)) {
            EXPECT_EQ(pli->GetPayloadSpecificFeedbackPacketHeader().senderSsrc.ssrcIdentifier, rtpbinSsrc);
            EXPECT_EQ(pli->GetPayloadSpecificFeedbackPacketHeader().mediaSsrc, kOurSsrc);
            ++pictureLossIndications;
        }
        for (const auto* fir : PacketsOf<RtcpFullIntraRequestPacket>(*message)) {
            EXPECT_EQ(fir->GetPayloadSpecificFeedbackPacketHeader().senderSsrc.ssrcIdentifier, rtpbinSsrc);
            // Asserted before element 0 is read here and in the two uses that follow.
            ASSERT_EQ(fir->GetEntries().size(), 1u);
            EXPECT_EQ(fir->GetEntries()[0].mediaSsrc, kOurSsrc);
            firSequenceNumbers.push_back(fir->GetEntries()[0].sequenceNumber);
        }
    }
    // The loop also ends at the deadline, so the condition is asked again. The counts in the
    // message tell which part was missing.
    ASSERT_TRUE(done()) << messages.size() << " compounds, " << blocks.size() << " report blocks, "
                        << nacked.count(kMissing) << " NACK of the missing one, " << pictureLossIndications << " PLI, "
                        << firSequenceNumbers.size() << " FIR; " << gstreamer.ReadOutput();
    // A receiver needs an SSRC of its own, or its reports could not be told from our stream.
    EXPECT_NE(rtpbinSsrc, kOurSsrc);
    EXPECT_NE(cname.find('@'), std::string::npos) << cname;
    // The kind of request that was not offered must not appear: no PLI in the FIR case, no FIR in
    // the PLI case.
    EXPECT_EQ(GetParam().fullIntraRequest ? pictureLossIndications : firSequenceNumbers.size(), 0u);
    // A new request each time: the FIR sequence number moves on.
    for (size_t index = 1; index < firSequenceNumbers.size(); ++index) {
        // The number is 8 bits wide, so the cast makes 0 the successor of 255. With fewer than two
        // requests there is nothing to compare.
        EXPECT_EQ(firSequenceNumbers[index], static_cast<uint8_t>(firSequenceNumbers[index - 1] + 1));
    }
    const auto& block = *blocks.back();
    EXPECT_EQ(block.mediaSsrc, kOurSsrc);
    EXPECT_EQ(block.extendedHighestSequenceNumberReceived, kFirst + kPackets - 1u);
    // One packet of 30 was never sent, so the plain count is 1. rtpbin can report one less because
    // of how it counts its first packet, which makes 0 a good answer too.
    EXPECT_GE(block.cumulativeNumberOfPacketsLost, 0);
    EXPECT_LE(block.cumulativeNumberOfPacketsLost, 1);
    // Both fields refer to the last sender report received, and are zero when there was none.
    EXPECT_EQ(block.lastSr, 0u) << "we sent no sender report";
    EXPECT_EQ(block.delaySinceLastSr, 0u);
}

INSTANTIATE_TEST_SUITE_P(KeyFrameRequests, RtcpRtpbinFeedbackTest,
                         ::testing::Values(KeyFrameRequestCase{"rtcp-fb-nack-pli", false},
                                           KeyFrameRequestCase{"rtcp-fb-ccm-fir", true}),
                         [](const ::testing::TestParamInfo<KeyFrameRequestCase>& info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // so the caps fields with their dashes cannot serve.
                             return info.param.fullIntraRequest ? "Fir" : "Pli";
                         });

// rtpbin and our receive statistics hear one mu-law stream with losses and uneven spacing, datagram for
// datagram. Every receiver report rtpbin sends must carry what ours would for the packets it had by
// then: the cumulative loss, the fraction lost since its previous report (RFC 3550 A.3), and the
// interarrival jitter (A.8) within the scheduling noise of two receivers on one host.
TEST_F(RtcpRtpbinTest, ItsReceiverReportsAgreeWithOursOnLossAndJitter) {
    constexpr uint16_t kFirst = 1000;
    constexpr uint16_t kPackets = 150;
    // Indexes, not sequence numbers: 30 means 1030. There are single losses and runs of three and
    // five. The first and last index are absent, so the stream starts at 1000 and a report can
    // reach 1149.
    const std::set<uint16_t> lost = {30, 31, 32, 70, 100, 101, 102, 103, 104, 130};
    const LoopbackDatagramSocket sender;
    const LoopbackDatagramSocket ours;
    const LoopbackDatagramSocket rtcp;
    uint16_t rtpbinPort = 0;
    {
        const LoopbackDatagramSocket free;
        // As in the feedback test, the number is taken from a socket that is gone before udpsrc
        // binds it.
        rtpbinPort = free.GetPort();
    }
    tavrin::test::ExternalProcess gstreamer({"gst-launch-1.0",
                                             "rtpbin",
                                             "name=r",
                                             kFastRtcp,
                                             "udpsrc",
                                             "address=127.0.0.1",
                                             "port=" + std::to_string(rtpbinPort),
                                             "caps=application/x-rtp,media=audio,clock-rate=8000,"
                                             "encoding-name=PCMU,payload=0",
                                             "!",
                                             "r.recv_rtp_sink_0",
                                             "r.",
                                             "!",
                                             "rtppcmudepay",
                                             "!",
                                             "fakesink",
                                             "r.send_rtcp_src_0",
                                             "!",
                                             "udpsink",
                                             "host=127.0.0.1",
                                             "port=" + std::to_string(rtcp.GetPort()),
                                             "sync=false",
                                             "async=false"});
    // Not const, because it is set again once the stream has been sent.
    auto deadline = std::chrono::steady_clock::now() + 8s;
    while (gstreamer.ReadOutput().find("does not need PREROLL") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << gstreamer.ReadOutput();
        ASSERT_EQ(gstreamer.Wait(10ms), -1) << gstreamer.ReadOutput();
    }

    // Our side: each datagram as it arrives on our socket, counted by the statistics the receive road
    // keeps; the record after each sequence number is kept for the comparison.
    const rtp::RtpStatisticsRecordFactory records(8000);
    // The state after the newest datagram. Each datagram makes a new record from the one before,
    // so the older ones in the map remain as they were.
    std::shared_ptr<rtp::RtpStatisticsRecord> record;
    std::map<uint16_t, std::shared_ptr<rtp::RtpStatisticsRecord>> recordAt;
    // Stamps the datagram with the time of this call, not of its arrival, so it must be called as
    // soon as the datagram can be read or the jitter is overstated.
    const auto count = [&](const std::vector<uint8_t>& datagram) {
        const uint16_t sequenceNumber = static_cast<uint16_t>(datagram[2] << 8 | datagram[3]);
        pipeline::rtp::RtpPayloadInfo info;
        info.type = 0;
        // The payload leaves out the 12 byte header. The sequence number goes in extended form
        // with one cycle on top, so 1000 becomes 66536; the map below is keyed by the plain 16
        // bits.
        pipeline::PayloadBuilder builder;
        builder.WithMediaType(pipeline::MediaType::kRtp)
            .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp))
            .WithMediaData(MakeFragmented({std::vector<uint8_t>(datagram.begin() + 12, datagram.end())}))
            .WithSequenceNumber(65536u + sequenceNumber)
            .WithRtpTimeStamp(BigEndian32(datagram, 4))
            .WithLocalTimeStamp(std::chrono::duration_cast<pipeline::Payload::TimeStamp>(
                std::chrono::steady_clock::now().time_since_epoch()));
        const auto payload = builder.BuildPayloadWithMoving();
        // The first datagram has no record to build on and starts the statistics.
        record = record ? records.CreateRtpStatisticsRecord(*record, payload)
                        : records.CreateInitialRtpStatisticsRecord(payload);
        recordAt[sequenceNumber] = record;
    };

    // Copies, not pointers, because each message ends with the call of hear that read it.
    std::vector<RtcpReportPacketReportBlock> blocks;
    const auto hear = [&](std::chrono::milliseconds wait) {
        // Our own socket is emptied first and without waiting, so that the arrival times stay
        // close to the real ones; only the RTCP read may block.
        for (auto datagram = ours.Receive(0ms); !datagram.empty(); datagram = ours.Receive(0ms)) {
            count(datagram);
        }
        const auto datagram = rtcp.Receive(wait);
        if (datagram.empty()) {
            return;
        }
        const auto message = Read(datagram);
        // A fatal assertion works here because the lambda returns nothing. It leaves the lambda,
        // not the test.
        ASSERT_NE(message, nullptr);
        for (const auto* report : PacketsOf<RtcpReceiverReportPacket>(*message)) {
            for (const auto& block : report->GetReportBlocks()) {
                // A block about another source would have no record on our side to compare with.
                if (block->mediaSsrc == kOurSsrc) {
                    blocks.push_back(*block);
                }
            }
        }
    };

    // 20 ms apart plus 0 to 18 ms, never out of order.
    const auto start = std::chrono::steady_clock::now() + 20ms;
    for (uint16_t index = 0; index < kPackets; ++index) {
        // 7919 leaves 15 when divided by 19, so the extra delays run 0, 15, 11, 7, 3, 18 ms.
        // Packets leave at 0, 35, 51, 67, 83 and 118 ms: gaps of 35 or 16 ms, uneven yet the same
        // in every run.
        const auto sendAt = start + index * 20ms + std::chrono::milliseconds(index * 7919u % 19u);
        for (auto now = std::chrono::steady_clock::now(); now < sendAt; now = std::chrono::steady_clock::now()) {
            // Listening fills the time until the next send, in slices of at most 2 ms. In the last
            // millisecond the wait rounds down to zero and the loop polls.
            hear(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(sendAt - now), 2ms));
        }
        // The test for loss comes after the wait, so a lost packet leaves its slot empty and the
        // later ones keep their times. Neither receiver gets it.
        if (lost.count(index) != 0) {
            continue;
        }
        const uint16_t sequenceNumber = kFirst + index;
        // Follows the index, lost packets included, so the timestamps match the nominal send
        // times: 160 units are 20 ms at 8000 Hz.
        const uint32_t timestamp = 160u * index;
        std::vector<uint8_t> packet = {0x80,
                                       0,
                                       static_cast<uint8_t>(sequenceNumber >> 8),
                                       static_cast<uint8_t>(sequenceNumber),
                                       static_cast<uint8_t>(timestamp >> 24),
                                       static_cast<uint8_t>(timestamp >> 16),
                                       static_cast<uint8_t>(timestamp >> 8),
                                       static_cast<uint8_t>(timestamp),
                                       kOurSsrc >> 24,
                                       kOurSsrc >> 16 & 0xff,
                                       kOurSsrc >> 8 & 0xff,
                                       kOurSsrc & 0xff};
        // Fills the payload with 0xff, which is silence in mu-law.
        packet.resize(12 + 160, 0xff);
        sender.SendTo(rtpbinPort, packet);
        // The same bytes go to both receivers back to back, so they see almost the same spacing.
        sender.SendTo(ours.GetPort(), packet);
    }
    deadline = std::chrono::steady_clock::now() + 5s;
    // The reports trail the stream, so listening goes on until one covers number 1149 or five
    // seconds have passed.
    while ((blocks.empty() || blocks.back().extendedHighestSequenceNumberReceived != kFirst + kPackets - 1u) &&
           std::chrono::steady_clock::now() < deadline) {
        hear(10ms);
    }
    ASSERT_FALSE(blocks.empty()) << gstreamer.ReadOutput();
    ASSERT_EQ(blocks.back().extendedHighestSequenceNumberReceived, kFirst + kPackets - 1u);
    // 150 packets at 20 ms take 3 s, nominally ten reports. Half of that allows for the randomised
    // interval.
    ASSERT_GE(blocks.size(), 5u) << "reports every 300 ms over 3 s";

    // Null for the first block, which has no earlier report to measure its fraction from.
    std::shared_ptr<rtp::RtpStatisticsRecord> previous;
    bool someFractionLost = false;
    for (const auto& block : blocks) {
        const uint32_t highest = block.extendedHighestSequenceNumberReceived;
        SCOPED_TRACE(highest);
        // The reported number is extended to 32 bits and the map is keyed by 16, hence the cast. A
        // number we left out would not be found either.
        const auto at = recordAt.find(static_cast<uint16_t>(highest));
        ASSERT_NE(at, recordAt.end()) << "rtpbin reports a packet we never heard";
        // Our state just after the packet the block ends with. Its jitter is held times 16, as in
        // A.8, so it is shifted right by 4 before the comparison.
        const auto& counted = at->second;
        // rtpbin counts the first packet of its probation as received but expects from the second (its
        // base sequence number), so its loss runs one below the RFC's, -1 before anything is lost.
        EXPECT_EQ(block.cumulativeNumberOfPacketsLost, ReceiverReportCalculator::CalculateLostPacketCount(counted) - 1);
        // An eighth-bit fraction of one interval: 3 lost of 15 expected give 3 * 256 / 15, cut to
        // 51. The offset of one in the cumulative count cancels between two reports, so none is
        // applied here.
        EXPECT_EQ(block.fractionLost, ReceiverReportCalculator::CalculateFractionLost(*counted, previous));
        someFractionLost |= block.fractionLost != 0;
        // 12 clock units are 1.5 ms.
        EXPECT_NEAR(static_cast<double>(block.interarrivalJitter),
                    static_cast<double>(counted->interarrivalJitterScaled >> 4), 12.0);
        // The next block measures its fraction from here, so the blocks must be gone through in
        // the order they came.
        previous = counted;
    }
    // Without this, a run in which each fraction was zero on both sides would pass and show
    // nothing.
    EXPECT_TRUE(someFractionLost);
    // The newest record has seen the whole stream: 150 expected less 140 received is the 10 left
    // out.
    EXPECT_EQ(ReceiverReportCalculator::CalculateLostPacketCount(record), static_cast<int64_t>(lost.size()));
    // 24 units are 3 ms, twice the tolerance above, so the jitter values cannot have agreed by
    // both being near zero.
    EXPECT_GT(blocks.back().interarrivalJitter, 24u) << "the uneven spacing shows";
}

}  // namespace
}  // namespace test
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
