// The outgoing SSRC on every RTP and SRTP payload of the send pipeline: written where a payload lies
// when it was handed over and is held by the stage alone, else on a new payload, so that a payload
// someone else holds keeps its own.
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"
#include "Rtp/SsrcMappingRtpStreamDestination.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaType;

constexpr uint32_t kStreamSsrc = 0x11223344;
// Written in the same width as kStreamSsrc but with no byte in common, so a value left half
// rewritten would match neither constant.
constexpr uint32_t kOutgoingSsrc = 0x55667788;

// Builds a payload with a fresh 40-byte buffer and fields that differ from their defaults, so that
// a field lost in a copy shows up. The sequence number 70000 does not fit in 16 bits; cut down to
// them it would read 4464.
std::shared_ptr<pipeline::Payload> Published(MediaType type, uint32_t ssrc) {
    memory::Buffer2 data = memory::BufferFactory().CreateBuffer2(40, 40);
    std::memset(data.GetFragment(0).GetBytes(), 0x5a, 40);
    pipeline::rtp::RtpPayloadInfo info;
    info.type = 111;
    info.headerSize = 12;
    pipeline::PayloadBuilder builder;
    builder.WithMediaData(std::move(data))
        .WithMediaType(type)
        .WithSequenceNumber(70000)
        .WithRtpTimeStamp(960)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(ssrc))
        .WithPayloadInfo(pipeline::PayloadInfo(info, type));
    return builder.BuildPayloadWithMoving();
}

TEST(SsrcMappingRtpStreamDestinationTest, RewritesOnlyAPayloadItHoldsAloneAndCopiesOthers) {
    struct Case {
        const char* name;
        MediaType type;
        uint32_t ssrc;
        bool handedOver;
        bool heldElsewhere;
        uint32_t expected;
        // True when the container must come out with the very object that went in, false when a
        // new payload must take its place.
        bool samePayload;
    };
    // Row four shows the rule at its tightest: handing over permits the rewrite, yet a second
    // holder still forces a new payload. Row six passes the same object although it is shared,
    // because its SSRC needs no change.
    const Case cases[] = {
        {"RTP handed over", MediaType::kRtp, kStreamSsrc, true, false, kOutgoingSsrc, true},
        {"SRTP handed over", MediaType::kSrtp, kStreamSsrc, true, false, kOutgoingSsrc, true},
        {"RTP not handed over", MediaType::kRtp, kStreamSsrc, false, false, kOutgoingSsrc, false},
        {"RTP handed over, then held elsewhere too", MediaType::kRtp, kStreamSsrc, true, true, kOutgoingSsrc, false},
        {"RTP not handed over, held elsewhere too", MediaType::kRtp, kStreamSsrc, false, true, kOutgoingSsrc, false},
        {"already the outgoing SSRC", MediaType::kRtp, kOutgoingSsrc, false, true, kOutgoingSsrc, true},
        {"RTCP passes as it is", MediaType::kRtcp, kStreamSsrc, true, false, kStreamSsrc, true},
    };
    SsrcMappingRtpStreamDestination stage(kStreamSsrc, kOutgoingSsrc);
    for (const Case& c : cases) {
        std::shared_ptr<pipeline::Payload> payload = Published(c.type, c.ssrc);
        if (c.handedOver) {
            pipeline::PayloadRewriter::HandOver(payload);
        }
        // Taken before the move below. When set it is a second owner of the payload, which is what
        // the stage has to notice; when null it adds no owner.
        const std::shared_ptr<pipeline::Payload> other = c.heldElsewhere ? payload : nullptr;
        // A raw pointer, because another shared pointer would itself count as a holder and change
        // the outcome.
        const pipeline::Payload* const before = payload.get();
        const uint8_t* const bytes = payload->GetBuffer2().GetFragment(0).GetBytes();
        // A separate payload with SSRC 7 that travels beside the first one, to show that the stage
        // neither drops nor replaces it.
        const auto line = Published(MediaType::kRtp, 7);
        std::vector<pipeline::PayloadContainer> out;
        stage.ApplyFilter(pipeline::PayloadContainer(std::move(payload), line),
                          [&out](pipeline::PayloadContainer&& container) { out.push_back(std::move(container)); });

        // Stops the test here if nothing came out, since the checks below index the first element.
        ASSERT_EQ(out.size(), 1u) << c.name;
        const pipeline::Payload& passed = *out[0].payload;
        EXPECT_EQ(passed.GetPayloadIdentifier().GetValue(), c.expected) << c.name;
        EXPECT_EQ(&passed == before, c.samePayload) << c.name;
        if (other != nullptr) {
            EXPECT_EQ(other->GetPayloadIdentifier().GetValue(), c.ssrc) << c.name << ": the other holder's view";
        }
        // Every other field and the data itself carry over.
        EXPECT_EQ(passed.GetMediaType(), c.type) << c.name;
        EXPECT_EQ(passed.GetSequenceNumber(), 70000u) << c.name;
        EXPECT_EQ(passed.GetRtpTimeStamp(), 960u) << c.name;
        if (c.type != MediaType::kRtcp) {
            EXPECT_EQ(passed.GetPayloadInfo().GetRtpInfo().type, 111u) << c.name;
        }
        // Compares addresses, not contents: a new payload refers to the same bytes, so a rewrite
        // costs no copy of the media data.
        EXPECT_EQ(passed.GetBuffer2().GetFragment(0).GetBytes(), bytes) << c.name;
        ASSERT_TRUE(out[0].assemblyLinePayload.has_value()) << c.name;
        EXPECT_EQ(*out[0].assemblyLinePayload, line) << c.name;
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
