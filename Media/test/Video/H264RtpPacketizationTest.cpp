/*
 * Checks both directions of H.264 over RTP with hand-made units: the fragmentizer that cuts units
 * into packets, the defragmentizer that unpacks STAP-A and joins FU-A, and the analyzer that reads
 * packet flags. The fixture builds payloads, runs them through a filter and collects what comes
 * out in a shared list. Both filters number their output and keep state between calls, so the
 * order of inputs matters and some tests need a new filter for each case. Faulty input is checked
 * through warnings, drop counters and key-frame requests as well as through the payloads.
 */
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"
#include "Media/Video/H264FragmentAnalyzer.h"
#include "Media/Video/H264PayloadDefragmentizer.h"
#include "Media/Video/H264PayloadFragmentizer.h"
#include "Media/Video/H264StapASubNalUnitsVisitor.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/SettableTimeProvider.h"
#include "MediaTest/InputDropsSince.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BitReader.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadRewriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaMarker;
using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using Bytes = std::vector<uint8_t>;

Bytes H264RtpPacketizationBytesOf(const std::shared_ptr<const memory::IBuffer>& buffer) {
    Bytes bytes(buffer->GetSize());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = buffer->GetUInt8(i);
    }
    return bytes;
}

// A NAL unit of `size` bytes with header byte `header` and a counting body.
Bytes NalUnit(uint8_t header, size_t size) {
    // Size 0 gives an empty unit without even a header. The body runs 10, 17, 24 and so on modulo
    // 256; as 7 is odd, a value comes back only after 256 bytes, so a lost or shifted byte shows
    // up in a comparison.
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = i == 0 ? header : static_cast<uint8_t>(i * 7 + 3);
    }
    return bytes;
}

class H264RtpPacketizationTest : public testing::Test {
protected:
    // The RTP time stamp is 90000 plus the sequence number, so an output tells which input packet
    // its time stamp came from. The identifier 42 and the fragment marker 3 are arbitrary marks
    // that the tests look for in the output or in log lines.
    std::shared_ptr<Payload> Make(const Bytes& bytes, uint64_t sequenceNumber = 0,
                                  MediaMarker marker = MediaMarker::kNone, int64_t localMicroseconds = 1000,
                                  MediaType type = MediaType::kVideo, MediaProtocol protocol = MediaProtocol::kH264) {
        auto buffer = bufferFactory_->CreateBuffer(bytes.size(), bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i) {
            buffer->SetBytesAsIntegralType<uint8_t>(i, bytes[i]);
        }
        pipeline::PayloadBuilder builder;
        return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
            .WithMediaType(type)
            .WithMediaProtocol(protocol)
            .WithSequenceNumber(sequenceNumber)
            .WithMarker(marker)
            .WithRtpTimeStamp(90000 + sequenceNumber)
            .WithLocalTimeStamp(std::chrono::microseconds(localMicroseconds))
            .WithTimeStamp(std::chrono::microseconds(5000))
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(42))
            .WithFragMarker(3)
            .BuildPayload();
    }

    // The handler holds a pointer to the fixture and appends to received_, so whoever uses it must
    // clear the list first.
    pipeline::SharedPayloadSinkHandler Sink() {
        return pipeline::SharedPayloadSinkHandler(
            [this](pipeline::SharedPayloadFlow payload) { received_.push_back(payload); });
    }

    // Only the list is cleared, not the fragmentizer, so its numbering goes on from one call to
    // the next within a test. The result is returned by value, which lets it be handed to
    // Defragment although that clears the same list.
    std::vector<std::shared_ptr<Payload>> Fragment(const std::vector<std::shared_ptr<Payload>>& inputs) {
        received_.clear();
        for (const auto& input : inputs) {
            fragmentizer_->ApplyFilter(input, Sink());
        }
        return received_;
    }

    // The defragmentizer also keeps its state here: its output numbers go on, and a unit left
    // unfinished by one call is still pending in the next.
    std::vector<std::shared_ptr<Payload>> Defragment(const std::vector<std::shared_ptr<Payload>>& inputs) {
        received_.clear();
        for (const auto& input : inputs) {
            defragmentizer_->ApplyFilter(input, Sink());
        }
        return received_;
    }

    // Counts only control payloads that ask for a key frame; other control payloads are left out.
    static size_t KeyFrameRequests(const std::vector<std::shared_ptr<Payload>>& payloads) {
        size_t count = 0;
        for (const auto& payload : payloads) {
            if (payload->GetMediaType() == MediaType::kControl &&
                payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                    pipeline::control::ControlPayloadType::kRequiresKeyFrame) {
                ++count;
            }
        }
        return count;
    }

    // Drops control payloads and keeps the order of the rest, so that requests don't disturb a
    // comparison of the media.
    static std::vector<std::shared_ptr<Payload>> Media(const std::vector<std::shared_ptr<Payload>>& payloads) {
        std::vector<std::shared_ptr<Payload>> media;
        for (const auto& payload : payloads) {
            if (payload->GetMediaType() != MediaType::kControl) {
                media.push_back(payload);
            }
        }
        return media;
    }

    // FU-A fragment of `nal` carrying bytes [from, to) of it, numbered `sequenceNumber`.
    std::shared_ptr<Payload> FuA(const Bytes& nal, size_t from, size_t to, uint64_t sequenceNumber,
                                 MediaMarker marker = MediaMarker::kNone, int64_t localMicroseconds = 1000) {
        // The first byte takes the reference bits of the header with type 28, the second the start
        // bit, the end bit and the real type. Byte 0 of the unit never travels in a body, so a
        // fragment from 1 is the first. For header 0x65 this gives 0x7C and then 0x85 for the
        // first fragment, 0x05 for a middle one and 0x45 for the last.
        Bytes bytes{static_cast<uint8_t>((nal[0] & 0x60) | 28),
                    static_cast<uint8_t>((from == 1 ? 0x80 : 0) | (to == nal.size() ? 0x40 : 0) | (nal[0] & 0x1F))};
        bytes.insert(bytes.end(), nal.begin() + static_cast<std::ptrdiff_t>(from),
                     nal.begin() + static_cast<std::ptrdiff_t>(to));
        return Make(bytes, sequenceNumber, marker, localMicroseconds);
    }

    // Members are built in the order written, so the factories, the logger and the parser must
    // stay above the two filters that take them.
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", boost::none, false);
    // Built without a Golomb reader, so it can serve only for fields of fixed width, as in NAL
    // unit headers.
    const std::shared_ptr<H264BitStreamParser> parser_ = std::make_shared<H264BitStreamParser>(
        logger_,
        std::make_shared<memory::BitReader>(logger_, std::make_shared<H264EmulationPreventionByteSkippingBitDecoder>()),
        nullptr);
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    // Not const, because one test replaces it to start numbering from 0 again.
    std::shared_ptr<H264PayloadFragmentizer> fragmentizer_ =
        std::make_shared<H264PayloadFragmentizer>(payloadFactory_, bufferFactory_);
    const std::shared_ptr<H264PayloadDefragmentizer> defragmentizer_ = std::make_shared<H264PayloadDefragmentizer>(
        payloadFactory_, bufferFactory_,
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, payloadFactory_,
                                                         std::make_shared<tavrin::test::SettableTimeProvider>()),
        logger_, parser_, std::make_shared<H264StapASubNalUnitsVisitor>(bufferFactory_, logger_));
    std::vector<std::shared_ptr<Payload>> received_;
};

TEST_F(H264RtpPacketizationTest, SplitsAtTheSizeLimitIntoSingleNalUnitOrFuAPackets) {
    struct Case {
        size_t nalSize;
        std::vector<size_t> packetSizes;
    };
    // A unit of up to 1050 bytes goes out whole. Above that, each packet spends two bytes on its
    // prefix and holds up to 1048 bytes of body, and the header byte of the unit isn't sent as
    // such. For 2098 bytes the body is 2097, which makes 1048, 1048 and 1, so the packets are
    // 1050, 1050 and 3 bytes long.
    const Case cases[] = {
        {0, {0}},
        {1, {1}},
        {1049, {1049}},
        {1050, {1050}},
        {1051, {1050, 4}},
        {2097, {1050, 1050}},
        {2098, {1050, 1050, 3}},
        {3000, {1050, 1050, 905}},
    };
    for (const auto& c : cases) {
        const auto packets = Fragment({Make(NalUnit(0x65, c.nalSize), 9, MediaMarker::kLastPacketInFrame)});
        std::vector<size_t> sizes;
        for (const auto& packet : packets) {
            sizes.push_back(packet->GetMediaData()->GetSize());
        }
        EXPECT_EQ(sizes, c.packetSizes) << c.nalSize;
    }
}

TEST_F(H264RtpPacketizationTest, FuAPrefixesCarryNriAndTypeWithForbiddenBitClearAndOnlyTheLastTakesTheMarker) {
    struct Case {
        uint8_t header;
        MediaMarker marker;
        Bytes indicators;
        Bytes fuHeaders;
        std::vector<MediaMarker> markers;
    };
    // Header 0xE5 must give the same prefixes as 0x65, since only the bits under 0x60 and the type
    // are taken over. Header 0x01 has no reference bits, so its first byte is plain 28, or 0x1C.
    // An input without a marker gives none on the last fragment either.
    const Case cases[] = {
        {0x65,
         MediaMarker::kLastPacketInFrame,
         {0x7C, 0x7C, 0x7C},
         {0x85, 0x05, 0x45},
         {MediaMarker::kNone, MediaMarker::kNone, MediaMarker::kLastPacketInFrame}},
        {0xE5,
         MediaMarker::kLastPacketInFrame,
         {0x7C, 0x7C, 0x7C},
         {0x85, 0x05, 0x45},
         {MediaMarker::kNone, MediaMarker::kNone, MediaMarker::kLastPacketInFrame}},
        {0x01,
         MediaMarker::kNone,
         {0x1C, 0x1C, 0x1C},
         {0x81, 0x01, 0x41},
         {MediaMarker::kNone, MediaMarker::kNone, MediaMarker::kNone}},
    };
    for (const auto& c : cases) {
        const Bytes nal = NalUnit(c.header, 3000);
        const auto input = Make(nal, 0, c.marker);
        const auto packets = Fragment({input});
        ASSERT_EQ(packets.size(), 3u);
        // The header isn't in any fragment body, so it is put in front before the bodies are
        // joined without their two prefix bytes.
        Bytes joined{nal[0]};
        for (size_t i = 0; i < packets.size(); ++i) {
            const Bytes bytes = H264RtpPacketizationBytesOf(packets[i]->GetMediaData());
            EXPECT_EQ(bytes[0], c.indicators[i]) << int(c.header) << " #" << i;
            EXPECT_EQ(bytes[1], c.fuHeaders[i]) << int(c.header) << " #" << i;
            EXPECT_EQ(packets[i]->GetMarker(), c.markers[i]) << int(c.header) << " #" << i;
            EXPECT_EQ(packets[i]->GetRtpTimeStamp(), input->GetRtpTimeStamp());
            EXPECT_EQ(packets[i]->GetLocalTimeStamp(), input->GetLocalTimeStamp());
            EXPECT_EQ(packets[i]->GetPayloadIdentifier(), input->GetPayloadIdentifier());
            EXPECT_EQ(packets[i]->GetFragMarker(), input->GetFragMarker());
            joined.insert(joined.end(), bytes.begin() + 2, bytes.end());
        }
        EXPECT_EQ(joined, nal);
    }
}

TEST_F(H264RtpPacketizationTest, FragmentizerNumbersItsOutputAndPassesOtherMediaUntouched) {
    const auto audio = Make(NalUnit(0x65, 3000), 77, MediaMarker::kNone, 0, MediaType::kAudio, MediaProtocol::kOpus);
    const auto vp8 = Make(NalUnit(0x65, 3000), 78, MediaMarker::kNone, 0, MediaType::kVideo, MediaProtocol::kVp8);
    const auto small = Make(NalUnit(0x67, 20), 5, MediaMarker::kLastPacketInFrame);
    // The five inputs give six outputs, since the 2000-byte unit becomes two packets. Their own
    // sequence numbers are ignored for H.264, while audio and VP8 come back as the same objects
    // although they are above the limit.
    const auto out = Fragment({audio, Make(NalUnit(0x65, 2000), 3), vp8, small, Make(Bytes{}, 4)});
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0], audio);
    EXPECT_EQ(out[3], vp8);
    // Positions 0 and 3 hold the other media, which use up no numbers, so the H.264 packets count
    // 0 to 3 without a hole. The empty unit takes a number too.
    const std::vector<uint64_t> numbers{out[1]->GetSequenceNumber(), out[2]->GetSequenceNumber(),
                                        out[4]->GetSequenceNumber(), out[5]->GetSequenceNumber()};
    EXPECT_EQ(numbers, (std::vector<uint64_t>{0, 1, 2, 3}));
    EXPECT_EQ(out[4]->GetMediaData(), small->GetMediaData()) << "a single NAL unit packet reuses the buffer";
    EXPECT_EQ(out[4]->GetMarker(), MediaMarker::kLastPacketInFrame);
    EXPECT_EQ(out[5]->GetMediaData()->GetSize(), 0u);
    std::ostringstream printed;
    fragmentizer_->Print(&printed);
    // rfind from position 0 is a test for a prefix, so the rest of the printed state may change.
    EXPECT_EQ(printed.str().rfind("H264PayloadFragmentizer[", 0), 0u);
}

// A NAL unit handed over is numbered where it lies, and the fragments of one too long for a packet go on
// handed over; units that others may read are left as they were and give payloads of their own.
TEST_F(H264RtpPacketizationTest, AHandedOverUnitIsNumberedWhereItLiesAndItsFragmentsGoOnHandedOver) {
    for (const bool handedOver : {true, false}) {
        SCOPED_TRACE(handedOver);
        const auto small = Make(NalUnit(0x67, 20), 5, MediaMarker::kLastPacketInFrame);
        const auto large = Make(NalUnit(0x65, 2000), 6, MediaMarker::kLastPacketInFrame);
        if (handedOver) {
            pipeline::PayloadRewriter::HandOver(small);
            pipeline::PayloadRewriter::HandOver(large);
        }
        received_.clear();
        // When handed over, the payload itself comes out and its number changes from 5 to 0.
        // Otherwise the caller's payload must still read 5, and a new one carries the 0.
        fragmentizer_->ApplyFilter(small, Sink());
        ASSERT_EQ(received_.size(), 1u);
        EXPECT_EQ(received_[0] == small, handedOver);
        EXPECT_EQ(small->GetSequenceNumber(), handedOver ? 0u : 5u);
        EXPECT_EQ(received_[0]->GetSequenceNumber(), 0u);
        EXPECT_EQ(received_[0]->GetMarker(), MediaMarker::kLastPacketInFrame);

        received_.clear();
        fragmentizer_->ApplyFilter(large, Sink());
        ASSERT_EQ(received_.size(), 2u);
        // The large unit is never renumbered, handed over or not, since its fragments are payloads
        // of their own. They take numbers 1 and 2 after the small unit, and whether they may be
        // rewritten follows from how the unit came in.
        EXPECT_EQ(large->GetSequenceNumber(), 6u);
        for (size_t i = 0; i < received_.size(); ++i) {
            EXPECT_EQ(received_[i]->GetSequenceNumber(), i + 1);
            EXPECT_EQ(pipeline::PayloadRewriter::CanRewrite(received_[i]), handedOver) << i;
        }
        // The second round expects numbers from 0 again, which the used fragmentizer would no
        // longer give.
        fragmentizer_ = std::make_shared<H264PayloadFragmentizer>(payloadFactory_, bufferFactory_);
    }
}

TEST_F(H264RtpPacketizationTest, StapAUnitsBecomePayloadsAndOnlyTheLastKeepsTheMarker) {
    const Bytes sps = NalUnit(0x67, 10);
    const Bytes pps = NalUnit(0x68, 4);
    const Bytes idr = NalUnit(0x65, 30);
    // 0x78 is type 24 with both reference bits set. Each unit follows with its size in two bytes,
    // high byte first, so the packet is 1 + 12 + 6 + 32 = 51 bytes long.
    Bytes stap{0x78};
    for (const auto* unit : {&sps, &pps, &idr}) {
        stap.push_back(static_cast<uint8_t>(unit->size() >> 8));
        stap.push_back(static_cast<uint8_t>(unit->size()));
        stap.insert(stap.end(), unit->begin(), unit->end());
    }
    const auto input = Make(stap, 50, MediaMarker::kLastPacketInFrame, 1234);
    const auto out = Defragment({input});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(H264RtpPacketizationBytesOf(out[0]->GetMediaData()), sps);
    EXPECT_EQ(H264RtpPacketizationBytesOf(out[1]->GetMediaData()), pps);
    EXPECT_EQ(H264RtpPacketizationBytesOf(out[2]->GetMediaData()), idr);
    // The input's marker closes the frame, so it may stand only on the last unit; on an earlier
    // one it would end the frame too soon.
    const std::vector<MediaMarker> markers{out[0]->GetMarker(), out[1]->GetMarker(), out[2]->GetMarker()};
    EXPECT_EQ(markers,
              (std::vector<MediaMarker>{MediaMarker::kNone, MediaMarker::kNone, MediaMarker::kLastPacketInFrame}));
    for (size_t i = 0; i < out.size(); ++i) {
        // Outputs are numbered from 0, not from the 50 of the packet, while both time stamps are
        // the same on every unit.
        EXPECT_EQ(out[i]->GetSequenceNumber(), i);
        EXPECT_EQ(out[i]->GetLocalTimeStamp(), input->GetLocalTimeStamp());
        EXPECT_EQ(out[i]->GetRtpTimeStamp(), input->GetRtpTimeStamp());
    }
}

TEST_F(H264RtpPacketizationTest, MalformedStapAGivesTheUnitsBeforeTheFaultAndALine) {
    struct Case {
        Bytes stap;
        size_t units;
        const char* line;
    };
    // In the second case the unit 67 42 is given out; the next size is 9 with data from offset 7,
    // which would end at 16 in a packet of 8. A size of zero ends the walk without a line, for the
    // following 67 42 would otherwise be read as a size and run over. A single byte left after a
    // good unit is too short for a size and is ignored quietly.
    const Case cases[] = {
        {{0x78, 0x00, 0x00, 0x67, 0x42}, 0, nullptr},
        {{0x78, 0x00, 0x02, 0x67, 0x42, 0x00, 0x09, 0x68},
         1,
         "STAP subunit size [9] offset [7] runs over the packet size [8]"},
        {{0x78, 0x00, 0x01}, 0, "STAP buffer size [3] is too small"},
        {{0x78, 0x00, 0x02, 0x67, 0x42, 0x00}, 1, nullptr},
        {{0x78, 0x01, 0x00, 0x67}, 0, "STAP subunit size [256] offset [3] runs over the packet size [4]"},
    };
    for (const auto& c : cases) {
        const tavrin::test::CapturedWarnings warnings;
        const auto out = Defragment({Make(c.stap)});
        EXPECT_EQ(out.size(), c.units) << testing::PrintToString(c.stap);
        if (c.line != nullptr) {
            EXPECT_TRUE(warnings.Contains(c.line)) << c.line;
        } else {
            // Looking for the bare word catches any warning about the packet, not just the texts
            // in the table.
            EXPECT_EQ(warnings.Count("STAP"), 0u) << testing::PrintToString(c.stap);
        }
    }
}

TEST_F(H264RtpPacketizationTest, JoinsFuAFragmentsIntoTheNalUnitWithItsHeaderRebuilt) {
    const Bytes nal = NalUnit(0x65, 25);
    // The local times are out of order on purpose: 3000, 2000 and 2500. The joined unit takes the
    // earliest, 2000, not the first or the last, while the RTP time stamp and the marker come from
    // the packet that ends it, number 12.
    const auto out =
        Defragment({FuA(nal, 1, 9, 10, MediaMarker::kNone, 3000), FuA(nal, 9, 17, 11, MediaMarker::kNone, 2000),
                    FuA(nal, 17, 25, 12, MediaMarker::kLastPacketInFrame, 2500)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(H264RtpPacketizationBytesOf(out[0]->GetMediaData()), nal);
    EXPECT_EQ(out[0]->GetMarker(), MediaMarker::kLastPacketInFrame);
    EXPECT_EQ(out[0]->GetRtpTimeStamp(), 90000u + 12);
    EXPECT_EQ(out[0]->GetLocalTimeStamp(), std::chrono::microseconds(2000));
    EXPECT_EQ(out[0]->GetSegmentStartTimeStamp(), std::chrono::microseconds(2000));
    EXPECT_EQ(out[0]->GetSequenceNumber(), 0u);

    const Bytes whole = NalUnit(0xE1, 6);  // a set forbidden bit does not survive the rebuild
    Bytes expected = whole;
    expected[0] = 0x61;
    // One fragment from 1 to 6 carries both the start and the end bit and so makes a whole unit.
    // The jump from number 12 to 40 costs nothing, because no unit was pending. The header is
    // rebuilt as 0x60 | 1, hence 0x61 instead of 0xE1.
    const auto single = Defragment({FuA(whole, 1, 6, 40)});
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(H264RtpPacketizationBytesOf(single[0]->GetMediaData()), expected);
}

// Sequences of FU-A fragments of NAL units A (five fragments, numbers 1..5) and B (three, 6..8),
// with single NAL unit packets ('n'); each step names a fragment as unit and index.
TEST_F(H264RtpPacketizationTest, LossReorderAndDuplicatesCostOneKeyFrameRequestPerBrokenNalUnit) {
    // Apart from the header, a has 40 bytes and b has 24, which the cuts below divide into five
    // and three fragments of eight bytes each.
    const Bytes a = NalUnit(0x65, 41);
    const Bytes b = NalUnit(0x41, 25);
    struct Step {
        char unit;  // 'a', 'b' or 'n' (a single NAL unit packet)
        int index;  // fragment index, or the sequence number of a single packet
        uint64_t sequenceNumber;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> joined;  // "a", "b", "a-" (a without its end), "n"
        size_t requests;
        // Numbers of the media payloads only. A key-frame request goes along with one number that
        // no media payload gets, so after one broken unit the next good one has 1 rather than 0.
        std::vector<uint64_t> outputNumbers;
    };
    // Without its end, a is given out short if b's start has the very next number, since then
    // nothing was lost on the way. If the number jumps from 4 to 6, a is dropped with a request.
    // Further faults in a unit already broken add no request. Fragments whose start never came are
    // ignored without one. A single packet inside a unit passes at once with number 0, but breaks
    // the unit around it, so b gets 2.
    const Case cases[] = {
        {"in order",
         {{'a', 0, 1}, {'a', 1, 2}, {'a', 2, 3}, {'a', 3, 4}, {'a', 4, 5}, {'b', 0, 6}, {'b', 1, 7}, {'b', 2, 8}},
         {"a", "b"},
         0,
         {0, 1}},
        {"end lost",
         {{'a', 0, 1}, {'a', 1, 2}, {'a', 2, 3}, {'a', 3, 4}, {'b', 0, 6}, {'b', 1, 7}, {'b', 2, 8}},
         {"b"},
         1,
         {1}},
        {"no end but numbers in sequence",
         {{'a', 0, 1}, {'a', 1, 2}, {'a', 2, 3}, {'a', 3, 4}, {'b', 0, 5}, {'b', 1, 6}, {'b', 2, 7}},
         {"a-", "b"},
         0,
         {0, 1}},
        {"middle lost",
         {{'a', 0, 1}, {'a', 2, 3}, {'a', 3, 4}, {'a', 4, 5}, {'b', 0, 6}, {'b', 1, 7}, {'b', 2, 8}},
         {"b"},
         1,
         {1}},
        {"two gaps in one unit",
         {{'a', 0, 1}, {'a', 2, 3}, {'a', 4, 5}, {'b', 0, 6}, {'b', 1, 7}, {'b', 2, 8}},
         {"b"},
         1,
         {1}},
        {"a gap in each unit",
         {{'a', 0, 1}, {'a', 2, 3}, {'a', 3, 4}, {'a', 4, 5}, {'b', 0, 6}, {'b', 2, 8}},
         {},
         2,
         {}},
        {"reordered",
         {{'a', 0, 1}, {'a', 2, 3}, {'a', 1, 2}, {'a', 3, 4}, {'a', 4, 5}, {'b', 0, 6}, {'b', 1, 7}, {'b', 2, 8}},
         {"b"},
         1,
         {1}},
        {"duplicated",
         {{'a', 0, 1},
          {'a', 1, 2},
          {'a', 1, 2},
          {'a', 2, 3},
          {'a', 3, 4},
          {'a', 4, 5},
          {'b', 0, 6},
          {'b', 1, 7},
          {'b', 2, 8}},
         {"b"},
         1,
         {1}},
        {"start lost",
         {{'a', 1, 2}, {'a', 2, 3}, {'a', 3, 4}, {'a', 4, 5}, {'b', 0, 6}, {'b', 1, 7}, {'b', 2, 8}},
         {"b"},
         0,
         {0}},
        {"single packet inside a unit",
         {{'a', 0, 1},
          {'a', 1, 2},
          {'n', 0, 3},
          {'a', 2, 4},
          {'a', 3, 5},
          {'a', 4, 6},
          {'b', 0, 7},
          {'b', 1, 8},
          {'b', 2, 9}},
         {"n", "b"},
         1,
         {0, 2}},
        {"first number anything", {{'b', 0, 500}, {'b', 1, 501}, {'b', 2, 502}}, {"b"}, 0, {0}},
    };
    const std::vector<size_t> aCuts{1, 9, 17, 25, 33, 41};
    const std::vector<size_t> bCuts{1, 9, 17, 25};
    for (const auto& c : cases) {
        const tavrin::test::InputDropsSince drops;
        // A new filter for each case, because pending fragments and output numbers would otherwise
        // carry over.
        const auto filter = std::make_shared<H264PayloadDefragmentizer>(
            payloadFactory_, bufferFactory_,
            std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, payloadFactory_,
                                                             std::make_shared<tavrin::test::SettableTimeProvider>()),
            logger_, parser_, std::make_shared<H264StapASubNalUnitsVisitor>(bufferFactory_, logger_));
        std::vector<std::shared_ptr<Payload>> out;
        const pipeline::SharedPayloadSinkHandler sink(
            [&out](pipeline::SharedPayloadFlow payload) { out.push_back(payload); });
        for (const auto& step : c.steps) {
            if (step.unit == 'n') {
                filter->ApplyFilter(Make(NalUnit(0x41, 5), step.sequenceNumber), sink);
                continue;
            }
            const Bytes& nal = step.unit == 'a' ? a : b;
            const auto& cuts = step.unit == 'a' ? aCuts : bCuts;
            // Fragment i covers the bytes from cut i up to cut i + 1. Index 0 starts at byte 1 and
            // the last index ends at the unit's size, which is how FuA sets the start and end
            // bits.
            filter->ApplyFilter(FuA(nal, cuts[step.index], cuts[step.index + 1], step.sequenceNumber), sink);
        }
        std::vector<std::string> joined;
        std::vector<uint64_t> numbers;
        for (const auto& payload : Media(out)) {
            const Bytes bytes = H264RtpPacketizationBytesOf(payload->GetMediaData());
            numbers.push_back(payload->GetSequenceNumber());
            // The whole units are tried first, then the five-byte size that only the single
            // packets have. What is left must be a beginning of a, such as the 33 bytes that
            // remain when its last fragment is missing.
            if (bytes == a) {
                joined.push_back("a");
            } else if (bytes == b) {
                joined.push_back("b");
            } else if (bytes.size() == 5) {
                joined.push_back("n");
            } else if (Bytes(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(bytes.size())) == bytes) {
                joined.push_back("a-");
            } else {
                joined.push_back("?");
            }
        }
        EXPECT_EQ(joined, c.joined) << c.name;
        EXPECT_EQ(KeyFrameRequests(out), c.requests) << c.name;
        EXPECT_EQ(numbers, c.outputNumbers) << c.name;
        // Each broken unit is one refusal of remote input, counted with its key frame request.
        std::map<std::string, uint64_t> expectedDrops;
        // A case without requests must leave the counters untouched, so the map then stays empty.
        if (c.requests != 0) {
            expectedDrops["h264-fu-missing-fragment"] = c.requests;
        }
        EXPECT_EQ(drops.Moved(), expectedDrops) << c.name;
    }
}

TEST_F(H264RtpPacketizationTest, NetworkInputThatHoldsNoNalUnitIsDroppedWithoutThrowing) {
    struct Case {
        Bytes bytes;
        const char* line;
        const char* reason;
    };
    // A lone 0x7C announces an FU-A fragment but lacks the second prefix byte, so it counts as
    // short, whereas a one-byte single unit is accepted in the round trip test below. 0xE5 has the
    // forbidden bit set. 0x19, 0x1D and 0x00 read well, but types 25, 29 and 0 aren't handled. The
    // 42 in the line is the identifier that Make sets.
    const Case cases[] = {
        {{}, "Dropping H.264 payload of [0] byte(s)", "h264-rtp-short-payload"},
        {{0x7C}, "Dropping H.264 payload of [1] byte(s)", "h264-rtp-short-payload"},
        {{0xE5, 0x01},
         "Errors during sequence NAL unit header parsing for SSRC [42]",
         "h264-rtp-unreadable-nal-header"},
        {{0x19, 0x00, 0x02}, "Unexpected NAL Unit type [STAP B]", "h264-rtp-unexpected-nal-type"},
        {{0x1D, 0x85}, "Unexpected NAL Unit type [FU B]", "h264-rtp-unexpected-nal-type"},
        {{0x00, 0x01}, "Unexpected NAL Unit type [Unspecified (0)]", "h264-rtp-unexpected-nal-type"},
    };
    for (const auto& c : cases) {
        const tavrin::test::InputDropsSince drops;
        const tavrin::test::CapturedWarnings warnings;
        std::vector<std::shared_ptr<Payload>> out;
        EXPECT_NO_THROW(out = Defragment({Make(c.bytes)})) << testing::PrintToString(c.bytes);
        // Nothing at all may come out, so these faults don't ask for a key frame either.
        EXPECT_TRUE(out.empty()) << testing::PrintToString(c.bytes);
        EXPECT_TRUE(warnings.Contains(c.line)) << c.line;
        EXPECT_EQ(drops.Moved(), (std::map<std::string, uint64_t>{{c.reason, 1}})) << c.line;
    }
    // The filter goes on after them.
    const auto out = Defragment({Make(NalUnit(0x41, 8), 3)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->GetSequenceNumber(), 0u);
}

TEST_F(H264RtpPacketizationTest, DefragmentizerPassesOtherMediaAsTheSameObjectAndPrintsItsState) {
    std::ostringstream fresh;
    defragmentizer_->Print(&fresh);
    EXPECT_EQ(fresh.str(), "H264PayloadDefragmentizer[inputSequenceNumber=N/A,outputSequenceNumber=0,needKeyFrame=1,]");
    // As H.264 the first byte 0x7C would be an FU-A fragment; the protocol alone makes it pass
    // unread. It takes no output number either, so the unit after it gets 0.
    const auto vp8 = Make(NalUnit(0x7C, 3), 1, MediaMarker::kNone, 0, MediaType::kVideo, MediaProtocol::kVp8);
    const auto out = Defragment({vp8, Make(NalUnit(0x41, 4), 9)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], vp8);
    EXPECT_EQ(out[1]->GetSequenceNumber(), 0u);
    EXPECT_EQ(out[1]->GetRtpTimeStamp(), 90009u);
}

TEST_F(H264RtpPacketizationTest, FragmentizedNalUnitsOfEverySizeNearTheLimitComeBackWhole) {
    std::vector<std::shared_ptr<Payload>> inputs;
    std::vector<Bytes> nals;
    // The sizes lie on both sides of the points where a packet is added: 1050 still goes whole,
    // 1051 needs two packets, 2097 fills two exactly and 2098 needs a third. A unit of 5000 bytes
    // has a body of 4999 and takes five.
    for (size_t size : {1u, 2u, 100u, 1048u, 1049u, 1050u, 1051u, 1052u, 2097u, 2098u, 2099u, 5000u}) {
        nals.push_back(NalUnit(size % 2 == 0 ? 0x65 : 0x41, size));
        inputs.push_back(Make(nals.back(), 0, MediaMarker::kLastPacketInFrame));
    }
    // All the packets are made before the first is joined. The units still come apart correctly
    // because the fragmentizer's numbers run on without a hole and each last fragment has its end
    // bit.
    const auto out = Defragment(Fragment(inputs));
    ASSERT_EQ(out.size(), nals.size());
    for (size_t i = 0; i < nals.size(); ++i) {
        EXPECT_EQ(H264RtpPacketizationBytesOf(out[i]->GetMediaData()), nals[i]) << nals[i].size();
        EXPECT_EQ(out[i]->GetMarker(), MediaMarker::kLastPacketInFrame);
    }
}

TEST_F(H264RtpPacketizationTest, FragmentAnalyzerReadsPieceFlagsAndKeyFrameStarts) {
    using Flags = boost::optional<IFragmentAnalyzer::FragmentFlags>;
    // The first flag says that the packet holds the start of a unit, the second that it holds the
    // end, so an unsplit packet has both.
    const Flags whole = IFragmentAnalyzer::FragmentFlags(true, true);
    struct Case {
        Bytes packet;
        Flags flags;
        bool keyFrameStart;
        const char* line;
    };
    // A key frame is taken to start at a sequence parameter set, alone or anywhere in a STAP-A
    // packet, so a lone IDR slice of type 5 doesn't count. An FU-A fragment doesn't count either,
    // even with the start bit and type 7, as in 0x87. In the packet with 0xE7 the first unit can't
    // be read and gives a line, but the walk goes on and finds the 0x67 after it. Packets that
    // can't be read have no flags at all.
    const Case cases[] = {
        {{0x41, 0x9A}, whole, false, nullptr},
        {{0x67, 0x42}, whole, true, nullptr},
        {{0x65, 0x88}, whole, false, nullptr},
        {{0x78, 0x00, 0x02, 0x67, 0x42, 0x00, 0x02, 0x68, 0xCE, 0x00, 0x02, 0x65, 0x88}, whole, true, nullptr},
        {{0x18, 0x00, 0x02, 0x68, 0xCE, 0x00, 0x02, 0x41, 0x9A}, whole, false, nullptr},
        {{0x78, 0x00, 0x02, 0xE7, 0x42, 0x00, 0x02, 0x67, 0x42},
         whole,
         true,
         "Errors during sequence sub NAL unit header parsing"},
        {{0x7C, 0x85, 0x88}, IFragmentAnalyzer::FragmentFlags(true, false), false, nullptr},
        {{0x7C, 0x05, 0x88}, IFragmentAnalyzer::FragmentFlags(false, false), false, nullptr},
        {{0x7C, 0x45, 0x88}, IFragmentAnalyzer::FragmentFlags(false, true), false, nullptr},
        {{0x7C, 0x87, 0x42}, IFragmentAnalyzer::FragmentFlags(true, false), false, nullptr},
        {{0xE5, 0x88}, boost::none, false, "Errors during sequence NAL unit header parsing"},
        {{0x19, 0x00}, boost::none, false, "Unexpected NAL Unit type [STAP B]"},
        {{}, boost::none, false, nullptr},
        {{0x7C}, boost::none, false, nullptr},
    };
    const H264FragmentAnalyzer analyzer(logger_, parser_,
                                        std::make_shared<H264StapASubNalUnitsVisitor>(bufferFactory_, logger_));
    for (const auto& c : cases) {
        const tavrin::test::CapturedWarnings warnings;
        const auto data = Make(c.packet)->GetMediaData();
        // The flags come from the bytes alone for H.264, so both markers must give the same
        // answer.
        for (const auto marker : {MediaMarker::kNone, MediaMarker::kLastPacketInFrame}) {
            Flags flags;
            EXPECT_NO_THROW(flags = analyzer.TryReadFragmentFlagsOfUnit(data, marker));
            EXPECT_TRUE(flags == c.flags) << testing::PrintToString(c.packet);
        }
        // Starts as false, so a call that throws can't leave an undefined value for the
        // comparison.
        bool keyFrameStart = false;
        EXPECT_NO_THROW(keyFrameStart = analyzer.IsFirstFragmentOfKeyFrame(data));
        EXPECT_EQ(keyFrameStart, c.keyFrameStart) << testing::PrintToString(c.packet);
        if (c.line != nullptr) {
            EXPECT_TRUE(warnings.Contains(c.line)) << c.line;
        }
    }
    EXPECT_EQ(analyzer.GetMediaProtocol(), MediaProtocol::kH264);
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
