// One numbering for payloads forwarded from changing inputs: output sequence numbers continue
// without a jump at every switch and across the 16-bit wrap, "ori-seq" elements are renumbered
// alike (RFC 8285 bytes), and a ULPFEC packet's SN base moves with its own number, checked byte for
// byte against an RFC 5109 packet written independently of the production encoder.
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "ProtocolTest/FecTestPackets.h"
#include "SwitchingTestStrategy.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace {

using pipeline::Payload;
using protocol::test::FecTestMediaPacket;
using protocol::test::MakeFecTestPayload;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::ToHex;
using test::SwitchingTestStrategy;

// Frag marker of a payload that starts a key frame, 4 | 2 = 6. MediaPacket puts 0 on the others,
// so a switch to one of those is reported.
constexpr uint8_t kKeyFrameStart = 4 | 2;

std::shared_ptr<Payload> WithFragMarker(const std::shared_ptr<Payload>& payload, uint8_t fragMarker) {
    pipeline::PayloadBuilder builder(payload);
    return builder.WithFragMarker(fragMarker).BuildPayloadWithMoving();
}

// The buffer is the extension block, if one is given as hex, followed by 01 02 03; comparisons
// further down rely on that tail. The time stamp follows from the number, 500 giving 5000, and is
// cut to 32 bits.
std::shared_ptr<Payload> MediaPacket(uint64_t sequenceNumber, bool keyFrameStart, const std::string& extension = "") {
    FecTestMediaPacket packet;
    packet.sequenceNumber = sequenceNumber;
    packet.timestamp = static_cast<uint32_t>(sequenceNumber * 10);
    packet.extension = FromHex(extension);
    packet.payload = {0x01, 0x02, 0x03};
    return WithFragMarker(MakeFecTestPayload(packet), keyFrameStart ? kKeyFrameStart : 0);
}

// Built with a number but neither buffer nor RTP information, so the script test checks nothing
// but the number of it.
std::shared_ptr<Payload> ControlPayload(uint64_t sequenceNumber) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(pipeline::MediaType::kControl).WithSequenceNumber(sequenceNumber).BuildPayload();
}

// One payload of a switch script: from input 'A', 'B' or 'C' ('*' a control payload), its input
// sequence number, whether it starts a key frame, and the output sequence number it must get; '|'
// is a switch that dropped payloads of the input numbered last, not a payload.
struct Step {
    char input;
    uint64_t sequenceNumber;
    bool keyFrameStart;
    // Full number with the wraps counted in, not the 16 bits on the wire. In a '|' step the fields
    // after the input are fillers and are not read.
    uint64_t expected;
};

struct SwitchScript {
    std::string name;
    std::vector<Step> steps;
    // Switches that do not fall on a key-frame start, each reported once.
    size_t expectedWarnings;
};

class SwitchScriptTest : public testing::TestWithParam<SwitchScript> {};

// A stretch of payloads from one input is numbered by a fixed offset set at its first payload. In
// the first script B 500 follows output 65537 and gets 65538, so B 501 gets 65539; A coming back
// with 103 instead of 12 gets 65540, so what it skipped while away leaves no gap. Late payloads
// count backwards: with B 500 at 65537, B 498 becomes 65535.
TEST_P(SwitchScriptTest, OutputSequenceNumbersFollowTheScript) {
    const SwitchScript& script = GetParam();
    SwitchingTestStrategy strategy;
    // Numbering state per input letter, made on first use. A std::map keeps its elements in place
    // when others are added, so the address passed to Forward names the same input for the whole
    // script.
    std::map<char, SwitchingTestStrategy::Input> inputs;
    tavrin::test::ExpectedDebugAssertions warnings;
    for (const Step& step : script.steps) {
        // Handled before inputs is indexed, as a break belongs to no input. After it the same
        // input starts a new stretch without a warning: A 11 at 65537, break, then A 20 at 65538
        // rather than 65546.
        if (step.input == '|') {
            strategy.BreakStretch();
            continue;
        }
        const auto payload = step.input == '*' ? ControlPayload(step.sequenceNumber)
                                               : MediaPacket(step.sequenceNumber, step.keyFrameStart);
        const auto output = strategy.Forward(&inputs[step.input], payload);
        EXPECT_EQ(output->GetSequenceNumber(), step.expected)
            << script.name << ": input " << step.input << " SN " << step.sequenceNumber;
        if (step.input != '*') {
            EXPECT_EQ(output->GetPayloadInfo().GetRtpInfo().type, 96);
            EXPECT_EQ(ToHex(BytesOf(output->GetBuffer2())), ToHex(BytesOf(payload->GetBuffer2())))
                << "payload bytes pass unchanged";
        }
    }
    EXPECT_EQ(warnings.CountContaining("switched not on a first keyframe fragment"), script.expectedWarnings)
        << script.name;
}

// 65536 is RTP sequence number 0 after one wrap: the output's first number.
INSTANTIATE_TEST_SUITE_P(Switches, SwitchScriptTest,
                         testing::Values(SwitchScript{"first payload and back-and-forth switches",
                                                      {{'A', 10, true, 65536},
                                                       {'A', 11, false, 65537},
                                                       {'B', 500, true, 65538},
                                                       {'B', 501, false, 65539},
                                                       {'A', 103, true, 65540},
                                                       {'A', 104, false, 65541},
                                                       {'C', 7, true, 65542}},
                                                      0},
                                         SwitchScript{"late payloads of the new input number before its first fragment",
                                                      {{'A', 40, true, 65536},
                                                       {'B', 500, true, 65537},
                                                       {'B', 498, false, 65535},
                                                       {'B', 499, false, 65536},
                                                       {'B', 501, false, 65538}},
                                                      0},
                                         SwitchScript{"inputs crossing the 16-bit wrap",
                                                      {{'A', 65534, true, 65536},
                                                       {'A', 65535, false, 65537},
                                                       {'A', 65536, false, 65538},
                                                       {'B', 131071, true, 65539},
                                                       {'B', 131072, false, 65540},
                                                       {'A', 65537, true, 65541}},
                                                      0},
                                         SwitchScript{"control payloads keep their number and are no switch",
                                                      {{'A', 10, true, 65536},
                                                       {'*', 7, false, 7},
                                                       {'A', 11, false, 65537},
                                                       {'*', 9, false, 9},
                                                       {'B', 20, true, 65538}},
                                                      0},
                                         SwitchScript{"returning to the input numbered last after dropped payloads",
                                                      {{'A', 10, true, 65536},
                                                       {'A', 11, false, 65537},
                                                       {'|', 0, false, 0},
                                                       {'A', 20, false, 65538},
                                                       {'A', 21, false, 65539},
                                                       {'|', 0, false, 0},
                                                       {'B', 7, true, 65540}},
                                                      0},
                                         SwitchScript{"a switch off a key frame is numbered and reported",
                                                      {{'A', 10, false, 65536},
                                                       {'B', 20, false, 65537},
                                                       {'B', 21, false, 65538},
                                                       {'A', 11, true, 65539}},
                                                      2}),
                         [](const testing::TestParamInfo<SwitchScript>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // blanks and hyphens of the script names become underscores.
                             std::string name;
                             for (const char c : info.param.name) {
                                 // std::isalnum is undefined for negative values other than EOF,
                                 // which a plain char can have; hence the cast.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// 70000 exceeds 65536, so the 16-bit number wraps once: payload 65535 has RTP number 65535 and
// payload 65536 has 0. The switches must not show either: input a pauses at 5999, comes back at
// 7000, and the output still moves by one.
TEST(SwitchingSequenceNumbersTest, OutputWrapsItsRtpSequenceNumberWithoutAGap) {
    SwitchingTestStrategy strategy;
    SwitchingTestStrategy::Input a;
    SwitchingTestStrategy::Input b;
    uint16_t expectedRtp = 0;
    // 70 000 payloads alternating inputs every 1000, each input with a numbering of its own.
    for (uint64_t index = 0; index < 70000; ++index) {
        const bool fromA = (index / 1000) % 2 == 0;
        const uint64_t sequenceNumber = fromA ? 5000 + index : 900000 + index;
        // The input changes at indexes divisible by 1000, the same ones that start a key frame, so
        // the switches here are clean ones.
        const auto output = strategy.Forward(fromA ? &a : &b, MediaPacket(sequenceNumber, index % 1000 == 0));
        ASSERT_EQ(output->GetRtpSequenceNumber(), expectedRtp) << "payload " << index;
        ++expectedRtp;
    }
}

// Block with elements 3 (3 bytes), 7 ("ori-seq", 8 bytes) and 5 (3 bytes) in the one-byte form
// (RFC 8285 section 4.2), padded to 5 words; the value of element 7 is the given hex.
std::string OneByteBlock(const std::string& originSequenceNumber) {
    // An element's first byte holds the id and the length less one: 77 is id 7 with 8 bytes. The
    // elements take 4 + 9 + 4 = 17 bytes, and three zero bytes fill up the 20 announced by 0005.
    return "bede0005"
           "32aabbcc"
           "77" +
           originSequenceNumber +
           "52112233"
           "000000";
}
// The same elements in the two-byte form (section 4.3): id, length, data; 20 bytes, 5 words.
std::string TwoBytesBlock(const std::string& originSequenceNumber) {
    // The length here is the real one, 08 for 8 bytes. The elements take 5 + 10 + 5 = 20 bytes, so
    // no padding is needed.
    return "10000005"
           "0303aabbcc"
           "0708" +
           originSequenceNumber + "0503112233";
}

// Keeps the leading zeros, since element 7 has to be exactly 8 bytes long: 1000 gives
// 00000000000003e8.
std::string Hex64(uint64_t value) {
    static const char* digits = "0123456789abcdef";
    std::string text(16, '0');
    for (int index = 15; index >= 0; --index, value >>= 4) {
        text[index] = digits[value & 0xf];
    }
    return text;
}

struct OriginCase {
    std::string name;
    std::string (*block)(const std::string&);
};

class OriginSequenceNumberTest : public testing::TestWithParam<OriginCase> {};

// Origin numbers get an offset per stretch just as sequence numbers do. A's 1000 maps to 65536, so
// 1003 maps to 65539; B starts at 65540 with 77000, and A's 1010 goes to 65542. Both numbers agree
// in the output though they differ in the input.
TEST_P(OriginSequenceNumberTest, RenumberedAcrossSwitchesInPlace) {
    const auto block = GetParam().block;
    SwitchingTestStrategy strategy;
    SwitchingTestStrategy::Input a;
    SwitchingTestStrategy::Input b;
    // Input A's origin numbers start at 1000, B's at 77000; each input's own SN differs from them.
    struct Row {
        SwitchingTestStrategy::Input* input;
        uint64_t sequenceNumber;
        uint64_t origin;
        bool keyFrameStart;
        uint64_t expectedSequenceNumber;
        uint64_t expectedOrigin;
    };
    // The first number goes to the output SN (no earlier origin number); a lost payload (12) keeps
    // its place in both numberings.
    const std::vector<Row> rows = {
        {&a, 10, 1000, true, 65536, 65536},  {&a, 11, 1001, false, 65537, 65537},  {&a, 13, 1003, false, 65539, 65539},
        {&b, 70, 77000, true, 65540, 65540}, {&b, 71, 77001, false, 65541, 65541}, {&a, 20, 1010, true, 65542, 65542},
    };
    for (const Row& row : rows) {
        const auto payload = MediaPacket(row.sequenceNumber, row.keyFrameStart, block(Hex64(row.origin)));
        const auto output = strategy.Forward(row.input, payload);
        EXPECT_EQ(output->GetSequenceNumber(), row.expectedSequenceNumber);
        // The same block with just the origin number exchanged, plus MediaPacket's three payload
        // bytes; a match thus covers the other elements, the padding and the size.
        const std::string expected = block(Hex64(row.expectedOrigin)) + "010203";
        EXPECT_EQ(ToHex(BytesOf(output->GetBuffer2())), expected)
            << "elements 3 and 5 and their order kept, element 7 renumbered";
        // 4 bytes of extension header and 5 words of 4 bytes make 24, the same in both forms.
        EXPECT_EQ(output->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, 24u);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, OriginSequenceNumberTest,
                         testing::Values(OriginCase{"OneByte", OneByteBlock}, OriginCase{"TwoBytes", TwoBytesBlock}),
                         [](const testing::TestParamInfo<OriginCase>& info) { return info.param.name; });

// Id and length decide together: an element 7 is an origin number only with 8 bytes. In 73 the
// length code 3 stands for 4 bytes, so that block has to come out as it went in.
TEST(SwitchingSequenceNumbersTest, PayloadsWithoutOriginElementPassTheirExtensionUnchanged) {
    SwitchingTestStrategy strategy;
    SwitchingTestStrategy::Input a;
    // Elements 3 and 5 only; then a 7 with 4 bytes of data, which is no origin number.
    for (const std::string& block : {std::string("bede0002"
                                                 "32aabbcc"
                                                 "52112233"),
                                     std::string("bede0002"
                                                 "73aabbccdd"
                                                 "000000")}) {
        const auto payload = MediaPacket(10, true, block);
        const auto output = strategy.Forward(&a, payload);
        EXPECT_EQ(ToHex(BytesOf(output->GetBuffer2())), block + "010203");
    }
}

// Payload type 116 marks the packet as RED. Its key-frame marker is then not taken as a clean
// start, so this first payload is reported although it carries kKeyFrameStart; it still gets the
// first output number.
TEST(SwitchingSequenceNumbersTest, RedPayloadsCarryNoOriginNumberAndDoNotStartAStretchCleanly) {
    protocol::rtp::fec::FecOptions options;
    options.redPayloadType = 116;
    options.fecPayloadType = 117;
    SwitchingTestStrategy strategy(options);
    SwitchingTestStrategy::Input a;
    FecTestMediaPacket red;
    red.sequenceNumber = 10;
    red.payloadType = 116;
    red.extension = FromHex(OneByteBlock(Hex64(1234)));
    red.payload = {96, 0x01};  // RED final block of type 96, not ULPFEC
    const auto payload = WithFragMarker(MakeFecTestPayload(red), kKeyFrameStart);
    tavrin::test::ExpectedDebugAssertions warnings;
    const auto output = strategy.Forward(&a, payload);
    EXPECT_EQ(warnings.CountContaining("switched not on a first keyframe fragment"), 1u);
    EXPECT_EQ(output->GetSequenceNumber(), 65536u);
    EXPECT_EQ(ToHex(BytesOf(output->GetBuffer2())), ToHex(BytesOf(payload->GetBuffer2())))
        << "the origin element of a RED packet is not touched";
}

// Media packets with the given sequence numbers, RTP time stamps and sizes differing.
std::vector<FecTestMediaPacket> ProtectedPackets(uint64_t first, size_t count) {
    std::vector<FecTestMediaPacket> packets;
    for (size_t index = 0; index < count; ++index) {
        FecTestMediaPacket packet;
        packet.sequenceNumber = first + index;
        packet.timestamp = 9000 + static_cast<uint32_t>(index / 2) * 3000;
        packet.marker = index % 2 == 1;
        packet.payload.assign(20 + 7 * index, static_cast<uint8_t>(0x40 + index));
        packets.push_back(packet);
    }
    return packets;
}

// Works on a copy, so the caller's packets stay as they are. The shift may stand for a negative
// one, because unsigned addition wraps modulo 2^64: 298 plus (101 - 301) is 98.
std::vector<FecTestMediaPacket> Shifted(std::vector<FecTestMediaPacket> packets, uint64_t by) {
    for (auto& packet : packets) {
        packet.sequenceNumber += by;
    }
    return packets;
}

struct FecRepairCase {
    std::string name;
    uint64_t firstProtected;
    size_t count;
    uint64_t fecSequenceNumber;
    uint64_t outputSequenceNumber;
    bool longMask;
    // Low 16 bits of the first protected number after the shift. Across the wrap 65534 + 5 =
    // 65539, which is 3 on the wire; with the long mask 1000 + 65980 = 66980, which is 1444.
    uint16_t expectedBase;
};

class FecHeaderRepairTest : public testing::TestWithParam<FecRepairCase> {};

// Repairs a reference FEC packet and compares it with a second one, built from the same media with
// their numbers already moved. The two buffers agree only if the repair moves the SN base by the
// right distance and leaves the parity, mask and extension as they were.
TEST_P(FecHeaderRepairTest, MatchesTheRfc5109PacketOfTheRenumberedMedia) {
    const FecRepairCase& c = GetParam();
    protocol::rtp::fec::FecOptions options;
    options.redPayloadType = 116;
    options.fecPayloadType = 117;
    SwitchingTestStrategy strategy(options);
    const auto packets = ProtectedPackets(c.firstProtected, c.count);
    // The one-word extension puts 8 bytes in front of the RED header, so the repair has to find
    // the FEC header behind it.
    const auto fec = MakeFecTestPayload(
        protocol::test::MakeReferenceUlpfecPacket(packets, c.firstProtected, c.fecSequenceNumber, 116, 117, c.longMask,
                                                  FromHex("bede0001"
                                                          "32aabbcc")));
    SwitchingTestStrategy::Input input;
    input.firstFragmentSequenceNumber = 0;

    const auto repaired = strategy.RepairFec(fec, c.outputSequenceNumber);
    const uint64_t shift = c.outputSequenceNumber - c.fecSequenceNumber;
    const auto expected = protocol::test::MakeReferenceUlpfecPacket(Shifted(packets, shift), c.firstProtected + shift,
                                                                    c.outputSequenceNumber, 116, 117, c.longMask,
                                                                    FromHex("bede0001"
                                                                            "32aabbcc"));
    EXPECT_EQ(ToHex(BytesOf(repaired->GetBuffer2())), ToHex(expected.MediaData()));
    EXPECT_EQ(repaired->GetSequenceNumber(), c.outputSequenceNumber);
    EXPECT_EQ(repaired->GetPayloadInfo().GetRtpInfo().type, 116);
    // SN base: RED block header (1 byte) after the extension, then bytes 2 and 3 of the FEC header.
    const auto bytes = BytesOf(repaired->GetBuffer2());
    // Skips 8 bytes of extension and 1 of RED header, then reads a big-endian 16-bit value: for
    // Forward the bytes 02 and ba, which is 698.
    EXPECT_EQ((bytes[8 + 1 + 2] << 8) | bytes[8 + 1 + 3], c.expectedBase);
}

INSTANTIATE_TEST_SUITE_P(Moves, FecHeaderRepairTest,
                         testing::Values(FecRepairCase{"Forward", 298, 3, 301, 701, false, 698},
                                         FecRepairCase{"AcrossTheWrap", 65534, 3, 65537, 65542, false, 3},
                                         FecRepairCase{"Backward", 298, 3, 301, 101, false, 98},
                                         FecRepairCase{"LongMaskAcrossTheWrap", 1000, 20, 1020, 67000, true, 1444}),
                         [](const testing::TestParamInfo<FecRepairCase>& info) { return info.param.name; });

// Comparing shared pointers shows more than equal content: a payload that is not repaired comes
// back as the very object passed in, also when its FEC header cannot be parsed.
TEST(SwitchingSequenceNumbersTest, OnlyUlpfecInRedIsRepaired) {
    protocol::rtp::fec::FecOptions options;
    options.redPayloadType = 116;
    options.fecPayloadType = 117;
    const auto packets = ProtectedPackets(298, 3);
    const auto fec = MakeFecTestPayload(protocol::test::MakeReferenceUlpfecPacket(packets, 298, 301));
    FecTestMediaPacket redOfMedia;
    redOfMedia.sequenceNumber = 301;
    redOfMedia.payloadType = 116;
    // The block type in the RED header is 96, not the 117 of the options, so this is media inside
    // RED.
    redOfMedia.payload = {96, 1, 2, 3};
    const auto red = MakeFecTestPayload(redOfMedia);

    EXPECT_EQ(SwitchingTestStrategy().RepairFec(fec, 701), fec) << "without FEC options nothing is repaired";
    SwitchingTestStrategy strategy(options);
    EXPECT_EQ(strategy.RepairFec(red, 701), red);
    EXPECT_EQ(strategy.RepairFec(MediaPacket(301, false), 701)->GetSequenceNumber(), 301u);

    FecTestMediaPacket truncated = protocol::test::MakeReferenceUlpfecPacket(packets, 298, 301);
    // Leaves the RED byte and 5 bytes of the 10-byte FEC header, too few to parse.
    truncated.payload.resize(6);
    const auto broken = MakeFecTestPayload(truncated);
    tavrin::test::ExpectedDebugAssertions warnings;
    EXPECT_EQ(strategy.RepairFec(broken, 701), broken);
    EXPECT_EQ(warnings.CountContaining("Unable to parse FEC message. Payload: "), 1u);
}

// Takes the whole path through Forward: media 300 and 301 go out as 65536 and 65537, the FEC
// packet 302 as 65538. The offset is 65236, so the SN base 300 becomes 65536, which is 0 in its 16
// bits.
TEST(SwitchingSequenceNumbersTest, ForwardedFecPacketGetsBothNumbers) {
    protocol::rtp::fec::FecOptions options;
    options.redPayloadType = 116;
    options.fecPayloadType = 117;
    SwitchingTestStrategy strategy(options);
    SwitchingTestStrategy::Input a;
    const auto packets = ProtectedPackets(300, 2);
    for (const auto& packet : packets) {
        strategy.Forward(&a,
                         WithFragMarker(MakeFecTestPayload(packet), packet.sequenceNumber == 300 ? kKeyFrameStart : 0));
    }
    const auto output =
        strategy.Forward(&a, MakeFecTestPayload(protocol::test::MakeReferenceUlpfecPacket(packets, 300, 302)));
    EXPECT_EQ(output->GetSequenceNumber(), 65538u);
    const auto expected = protocol::test::MakeReferenceUlpfecPacket(Shifted(packets, 65536 - 300), 65536, 65538);
    EXPECT_EQ(ToHex(BytesOf(output->GetBuffer2())), ToHex(expected.MediaData()));
}

// Handlers hear of changes only: kGathering is the initial state, so raising it is silent, and the
// second Close adds no event. After kClosed an input's kComplete is dropped.
TEST(SwitchingStrategyBaseTest, StateFollowsInputsAndClosedIsFinal) {
    SwitchingTestStrategy strategy;
    std::vector<webrtc::StreamStateType> raised;
    auto registration = strategy.RegisterOnStateChangeHandler([&](const webrtc::StreamStateType& state) {
        raised.push_back(state);
        return true;
    });
    EXPECT_EQ(strategy.GetState(), webrtc::StreamStateType::kGathering);
    strategy.RaiseInputState(webrtc::StreamStateType::kGathering);
    strategy.RaiseInputState(webrtc::StreamStateType::kComplete);
    strategy.Close();
    strategy.Close();
    strategy.RaiseInputState(webrtc::StreamStateType::kComplete);
    EXPECT_EQ(raised, (std::vector<webrtc::StreamStateType>{webrtc::StreamStateType::kComplete,
                                                            webrtc::StreamStateType::kClosed}));
    EXPECT_EQ(strategy.GetState(), webrtc::StreamStateType::kClosed);
    // Unlike the event, the closing work runs at both calls of Close.
    EXPECT_EQ(strategy.closeInternalCalls, 2);

    SwitchingTestStrategy closedByInput;
    // An input that reports kClosed moves the state alone; the closing work is not run.
    closedByInput.RaiseInputState(webrtc::StreamStateType::kClosed);
    EXPECT_EQ(closedByInput.GetState(), webrtc::StreamStateType::kClosed);
    EXPECT_EQ(closedByInput.closeInternalCalls, 0);
}

// The combined state is muted if the strategy's own state or the input's is. The handler gets it
// when the own state changes or the input raises, even if the result is the same as before; hence
// the four kMuted in a row at the end.
TEST(SwitchingStrategyBaseTest, MuteStateCombinesTheCurrentInput) {
    SwitchingTestStrategy strategy;
    std::vector<webrtc::StreamMuteState> raised;
    auto registration = strategy.RegisterStreamMuteStateObserver([&](const webrtc::StreamMuteState& state) {
        raised.push_back(state);
        return true;
    });
    using webrtc::StreamMuteState;
    strategy.SetMuteState(StreamMuteState::kUnmuted);  // unchanged: nothing raised
    strategy.SetMuteState(StreamMuteState::kMuted);
    strategy.SetMuteState(StreamMuteState::kUnmuted);
    strategy.inputMuteState = StreamMuteState::kMuted;
    EXPECT_EQ(strategy.GetMuteState(), StreamMuteState::kMuted);
    strategy.SetMuteState(StreamMuteState::kMuted);
    // The own state changes to unmuted, but the handler gets kMuted, since the input is still
    // muted.
    strategy.SetMuteState(StreamMuteState::kUnmuted);
    strategy.RaiseInputMute();
    strategy.RaiseInputMute();
    EXPECT_EQ(raised, (std::vector<StreamMuteState>{StreamMuteState::kMuted, StreamMuteState::kUnmuted,
                                                    StreamMuteState::kMuted, StreamMuteState::kMuted,
                                                    StreamMuteState::kMuted, StreamMuteState::kMuted}));
}

// Subscribing to the inputs waits for the first handler, and not just one for RTP. An attempt that
// throws passes its exception to the caller and does not count as done, so the next registration
// tries again.
TEST(SwitchingStrategyBaseTest, InputsAreSubscribedOnceAtTheFirstRegistrationAndAgainAfterAFailure) {
    SwitchingTestStrategy strategy;
    bool fail = true;
    strategy.onRegister = [&] {
        if (fail) {
            throw std::runtime_error("inputs unavailable");
        }
    };
    int delivered = 0;
    EXPECT_THROW(strategy.RegisterRtpMessageHandler(
                     [&](const std::shared_ptr<Payload>&) {
                         ++delivered;
                         return true;
                     },
                     "first"),
                 std::runtime_error);
    fail = false;
    auto tmmbn = strategy.RegisterTemporaryMaximumMediaStreamBitRateNotificationHandler(
        [](const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&) { return true; });
    auto bitRate = strategy.RegisterStreamBitRateChangedHandler([](const system::BitsPerSecond&) { return true; });
    auto reports = strategy.RegisterSenderReportHandler(
        [](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>&) { return true; });
    // One failed attempt for the RTP handler and one success for tmmbn; the two registrations
    // after it add none.
    EXPECT_EQ(strategy.registerCalls, 2);
}

}  // namespace
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
