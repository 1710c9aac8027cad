/*
 * Checks how a byte stream spread over payloads of arbitrary size is cut into 188-byte packets,
 * with the remainder of one input held until later inputs complete it. Input writes a running byte
 * counter, so the first and last byte of a packet tell which part of the stream it holds, and
 * Apply renders packets as short strings for comparison. The filter and the counter carry on from
 * call to call, so the order of calls inside a test matters; each test starts with a new fixture.
 */
#include "FixedSizePacketReassemblingFilter.h"

#include "CommonTest/FailureOf.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;

class FixedSizePacketReassemblingFilterTest : public testing::Test {
protected:
    // An input of `size` bytes continuing the byte count, stamped with `timeStamp`.
    std::shared_ptr<Payload> Input(size_t size, int64_t timeStamp) {
        auto buffer = bufferFactory_->CreateBuffer(size, size);
        for (size_t i = 0; i < size; ++i) {
            // The cast wraps the counter modulo 256: stream byte 375 is stored as 119.
            const auto byte = static_cast<uint8_t>(nextByte_++);
            buffer->CopyDataToBuffer(i, &byte, 1);
        }
        pipeline::PayloadBuilder builder;
        // Type, protocol and the constant sequence number 1000 differ from what the tests expect
        // of a packet, so a filter that merely copied them would be noticed.
        return builder.WithMediaType(MediaType::kApplication)
            .WithMediaProtocol(MediaProtocol::kTavrin)
            .WithSequenceNumber(1000)
            .WithTimeStamp(std::chrono::microseconds(timeStamp))
            .WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
            .BuildPayload();
    }

    // Each packet as "<sequence number>@<time stamp>:<first byte>-<last byte>" ("C" for control).
    std::vector<std::string> Apply(const std::vector<std::shared_ptr<Payload>>& inputs) {
        std::vector<std::string> packets;
        const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow out) {
            // Leaves before the type and size checks, which apply to reassembled packets alone.
            if (out->GetMediaType() == MediaType::kControl) {
                packets.push_back("C");
                return;
            }
            EXPECT_EQ(out->GetMediaType(), MediaType::kUndefined);
            EXPECT_EQ(out->GetMediaProtocol(), MediaProtocol::kMp2t);
            const auto& data = out->GetMediaData();
            EXPECT_EQ(data->GetSize(), 188u);
            packets.push_back(std::to_string(out->GetSequenceNumber()) + "@" +
                              std::to_string(out->GetTimeStamp().count()) + ":" + std::to_string(data->GetUInt8(0)) +
                              "-" + std::to_string(data->GetUInt8(data->GetSize() - 1)));
        });
        for (const auto& input : inputs) {
            filter_.ApplyFilter(input, sink);
        }
        return packets;
    }

    // Must stay declared before filter_, whose initializer uses it.
    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    FixedSizePacketReassemblingFilter filter_{bufferFactory_, std::make_shared<pipeline::PayloadFactory>(), 188,
                                              MediaType::kUndefined, MediaProtocol::kMp2t};
    // Not reset within a test; it counts all input bytes, including those the filter still holds.
    size_t nextByte_ = 0;
};

TEST_F(FixedSizePacketReassemblingFilterTest, CutsAcrossPayloads) {
    // Bytes count 0, 1, 2 ... modulo 256 over all inputs.
    EXPECT_EQ(Apply({Input(376, 1)}), (std::vector<std::string>{"0@1:0-187", "1@1:188-119"}));
    // Stream bytes 376 to 475 are fewer than 188, so nothing leaves.
    EXPECT_EQ(Apply({Input(100, 2)}), std::vector<std::string>{});
    // An empty input emits nothing and leaves the 100 held bytes alone.
    EXPECT_EQ(Apply({Input(0, 3)}), std::vector<std::string>{});
    // The control payload overtakes the held bytes without flushing or discarding them: the next
    // packet still begins with stream byte 376, stored as 376 - 256 = 120.
    EXPECT_EQ(Apply({pipeline::test::MakeControl(9)}), std::vector<std::string>{"C"}) << "control at once";
    // The held 100 bytes and 88 new ones, with the second input's stamps; 100 bytes held again.
    EXPECT_EQ(Apply({Input(188, 4)}), std::vector<std::string>{"2@4:120-51"});
    // 100 held + 1000: five packets, 88 + 4 x 188 = 840 bytes, 160 held.
    EXPECT_EQ(Apply({Input(1000, 5)}),
              (std::vector<std::string>{"3@5:52-239", "4@5:240-171", "5@5:172-103", "6@5:104-35", "7@5:36-223"}));
    // 160 held + 28 = 188, an exact fit. Stream bytes 1504 to 1691 are stored as 1504 - 1280 = 224
    // up to 1691 - 1536 = 155.
    EXPECT_EQ(Apply({Input(28, 6)}), std::vector<std::string>{"8@6:224-155"});
}

TEST_F(FixedSizePacketReassemblingFilterTest, OnlyTheLastPacketOfAnInputThatEndsASegmentSaysSo) {
    // The last read of a stream: three and a half packets; 100 bytes were held before it.
    std::vector<std::shared_ptr<Payload>> out;
    const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow p) { out.push_back(p); });
    filter_.ApplyFilter(Input(100, 1), sink);
    // 702 new bytes: 88 complete the held 100, 564 make three more packets, and 50 stay behind.
    // The builder starts from the finished input and adds the marker to it.
    const auto last = pipeline::PayloadBuilder(Input(88 + 3 * 188 + 50, 2))
                          .WithExtendedMarker(pipeline::ExtendedMediaMarker::kLastPacketInSegment)
                          .BuildPayload();
    filter_.ApplyFilter(last, sink);
    ASSERT_EQ(out.size(), 4u);
    for (size_t i = 0; i < out.size(); ++i) {
        // The marker belongs on the fourth packet, the last one cut from this input, even though
        // 50 bytes are still held.
        EXPECT_EQ(out[i]->GetExtendedMarker(), i + 1 == out.size() ? pipeline::ExtendedMediaMarker::kLastPacketInSegment
                                                                   : pipeline::ExtendedMediaMarker::kNone)
            << "packet " << i;
    }
    // An input without the marker passes its own on to every packet, as before.
    out.clear();
    // 50 held + 138 = 188, then two whole packets: three in all. The first contains the tail of
    // the marked input, yet it must not inherit that input's marker.
    filter_.ApplyFilter(Input(138 + 2 * 188, 3), sink);
    ASSERT_EQ(out.size(), 3u);
    for (const auto& packet : out) {
        EXPECT_EQ(packet->GetExtendedMarker(), pipeline::ExtendedMediaMarker::kNone);
    }
}

TEST_F(FixedSizePacketReassemblingFilterTest, WholePacketsAreSlicesOfTheInput) {
    // The new filter holds nothing, so both packets lie entirely within this one input.
    const auto input = Input(376, 1);
    std::vector<std::shared_ptr<Payload>> out;
    filter_.ApplyFilter(input,
                        pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow p) { out.push_back(p); }));
    ASSERT_EQ(out.size(), 2u);
    const auto& data = input->GetMediaData();
    // Equal addresses prove that the second packet refers to the input's memory at offset 188; a
    // copy would have an address of its own.
    EXPECT_EQ(data->GetDirectPointer()->GetPointer() + 188, out[1]->GetMediaData()->GetDirectPointer()->GetPointer());
}

TEST_F(FixedSizePacketReassemblingFilterTest, ConstructionAndPrintout) {
    // A packet size of zero is rejected by the constructor, before any payload is seen.
    EXPECT_NE(tavrin::test::FailureOf([&] {
                  FixedSizePacketReassemblingFilter(bufferFactory_, std::make_shared<pipeline::PayloadFactory>(), 0,
                                                    MediaType::kUndefined, MediaProtocol::kMp2t);
              }).find("outputPacketSize [0] should be positive"),
              std::string::npos);
    EXPECT_EQ(pipeline::test::Printed(filter_),
              "FixedSizePacketReassemblingFilter[outputPacketSize=188, outputMediaType=undefined, "
              "outputMediaProtocol=MP2T]");
}

}  // namespace
}  // namespace media
}  // namespace tavrin
