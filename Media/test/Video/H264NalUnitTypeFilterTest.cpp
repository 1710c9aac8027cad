/*
 * Sends NAL units through the type filter in whitelist and blacklist mode and notes which ones
 * reach the sink. The filter decides by the type in the first byte, and a unit whose header can't
 * be read, or that is empty, goes through in either mode. Such units are counted as input drops
 * under a reason and logged, even though they pass, so the tests compare counters and log lines as
 * well as the payloads.
 */
#include "H264TestStreams.h"

#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"
#include "Media/Video/H264NalUnitTypeFilter.h"

#include "CommonTest/CapturingLogSink.h"
#include "MediaTest/InputDropsSince.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BitReader.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using Mode = H264NalUnitTypeFilteringMode;
using Type = H264NalUnitType;

// The bit reader and the Golomb reader share one skipping decoder. The type set and the mode are
// fixed at construction, so each combination needs a filter of its own.
std::shared_ptr<H264NalUnitTypeFilter> NewFilter(const std::unordered_set<Type>& types, Mode mode) {
    const auto logger = std::make_shared<logging::Logger>("Test", boost::none, false);
    const auto decoder = std::make_shared<H264EmulationPreventionByteSkippingBitDecoder>();
    const auto parser =
        std::make_shared<H264BitStreamParser>(logger, std::make_shared<memory::BitReader>(logger, decoder),
                                              std::make_shared<GolombCodeReader>(logger, decoder));
    return std::make_shared<H264NalUnitTypeFilter>(parser, logger, types, mode);
}

bool Passes(H264NalUnitTypeFilter* filter, const std::shared_ptr<pipeline::Payload>& payload) {
    // Stays false when the sink isn't called, which is how a drop shows. The filter must hand on
    // the very payload it was given, not a copy.
    bool passed = false;
    filter->ApplyFilter(payload, pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow p) {
                            EXPECT_EQ(p, payload);
                            passed = true;
                        }));
    return passed;
}

TEST(H264NalUnitTypeFilterTest, PassesOrDropsByTypeAndMode) {
    struct Case {
        const char* name;
        std::unordered_set<Type> types;
        Mode mode;
        std::vector<uint8_t> headers;
        std::string passed;  // one character per header
    };
    // The low five bits hold the type: 9 is a delimiter, 7 and 8 are parameter sets, 6 is SEI, 5
    // an IDR slice and 1 another slice. 0xE5 is 0x65 with the forbidden top bit set, so it can't
    // be read and passes even the empty whitelist.
    const std::vector<uint8_t> headers = {0x09, 0x67, 0x68, 0x06, 0x65, 0x41, 0xE5};
    const Case cases[] = {
        {"delimiters dropped", {Type::kAccessUnitDelimiter}, Mode::kBlacklist, headers, "-++++++"},
        {"only IDR slices and parameter sets",
         {Type::kCodedSliceIdr, Type::kSequenceParameterSet, Type::kPictureParameterSet},
         Mode::kWhitelist,
         headers,
         "-++-+-+"},
        {"an empty whitelist", {}, Mode::kWhitelist, headers, "------+"},
        {"an empty blacklist", {}, Mode::kBlacklist, headers, "+++++++"},
    };
    const tavrin::test::InputDropsSince drops;
    for (const auto& c : cases) {
        const auto filter = NewFilter(c.types, c.mode);
        std::string passed;
        for (uint8_t header : c.headers) {
            passed += Passes(filter.get(), test::MakeVideoPayload({header, 0x88}, 0)) ? '+' : '-';
        }
        EXPECT_EQ(passed, c.passed) << c.name;
    }
    // The counter runs across the whole loop: four cases with one unreadable header each. The
    // units dropped by type must not add to it.
    EXPECT_EQ(drops.Of("h264-unreadable-nal-header"), 4u) << "the forbidden bit of 0xE5, once per case";
}

TEST(H264NalUnitTypeFilterTest, LetsUnreadableAndOtherPayloadsThrough) {
    const auto filter = NewFilter({Type::kCodedSliceIdr}, Mode::kWhitelist);
    const tavrin::test::InputDropsSince drops;
    tavrin::test::CapturingLogSink log;
    EXPECT_TRUE(Passes(filter.get(), test::MakeVideoPayload({0xE5, 0x88}, 0)));
    EXPECT_TRUE(Passes(filter.get(), test::MakeVideoPayload({}, 0)));
    // 0x41 isn't on the whitelist and would be dropped as plain H.264. It passes here because the
    // payload is marked as Annex B, which the filter doesn't judge, just like audio and control
    // payloads.
    EXPECT_TRUE(Passes(filter.get(), test::MakeVideoPayload({0x41}, 0, -1, pipeline::MediaProtocol::kH264AnnexB)));
    pipeline::PayloadBuilder audio;
    EXPECT_TRUE(Passes(filter.get(), audio.WithMediaType(pipeline::MediaType::kAudio).BuildPayload()));
    pipeline::PayloadBuilder control;
    EXPECT_TRUE(Passes(filter.get(), control.WithMediaType(pipeline::MediaType::kControl).BuildPayload()));
    // The comparison is with the whole map, so the last three payloads must leave no count behind.
    EXPECT_EQ(drops.Moved(),
              (std::map<std::string, uint64_t>{{"h264-empty-nal-unit", 1}, {"h264-unreadable-nal-header", 1}}));
    size_t unreadable = 0;
    size_t empty = 0;
    for (const auto& line : log.Lines()) {
        unreadable += line.message.find("]: Failed to parse NAL unit header [e5]. Payload will be allowed through.") !=
                      std::string::npos;
        empty += line.message.find("Empty NAL unit. Payload will be allowed through.") != std::string::npos;
    }
    EXPECT_EQ(unreadable, 1u);
    EXPECT_EQ(empty, 1u);
}

// Remote input of every shape: each fault is counted under its reason and passes on, nothing asserts,
// and the filter goes on deciding the good units after it.
TEST(H264NalUnitTypeFilterTest, CountsFaultyUnitsAndGoesOnFilteringTheGoodOnes) {
    // One filter serves all the cases, so a fault that left something behind in it would spoil the
    // units that follow.
    const auto filter = NewFilter({Type::kCodedSliceIdr, Type::kSequenceParameterSet}, Mode::kWhitelist);
    // A null reason means that nothing may be counted. The 70000-byte unit is larger than a 16-bit
    // size could express, and the single byte 0x67 is a header without a body; both have a listed
    // type and pass on that alone.
    const struct Case {
        const char* name;
        std::vector<uint8_t> unit;
        const char* reason;
    } cases[] = {
        {"truncated: no header", {}, "h264-empty-nal-unit"},
        {"garbage: forbidden bit", {0xff, 0x12, 0x34}, "h264-unreadable-nal-header"},
        {"garbage: forbidden bit alone", {0x80}, "h264-unreadable-nal-header"},
        {"oversized IDR slice", std::vector<uint8_t>(70000, 0x65), nullptr},
        {"header only", {0x67}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that the counts of earlier cases don't show.
        const tavrin::test::InputDropsSince drops;
        EXPECT_TRUE(Passes(filter.get(), test::MakeVideoPayload(c.unit, 0)));
        if (c.reason != nullptr) {
            EXPECT_EQ(drops.Moved(), (std::map<std::string, uint64_t>{{c.reason, 1}}));
        } else {
            EXPECT_TRUE(drops.Moved().empty());
        }
        // One listed and one unlisted type show that the filter still tells them apart after the
        // fault.
        EXPECT_TRUE(Passes(filter.get(), test::MakeVideoPayload({0x65, 0x88}, 1))) << "the next IDR slice";
        EXPECT_FALSE(Passes(filter.get(), test::MakeVideoPayload({0x41, 0x88}, 2))) << "the next other slice";
    }
}

TEST(H264NalUnitTypeFilterTest, PrintsItsTypesAndMode) {
    std::ostringstream printed;
    NewFilter({Type::kAccessUnitDelimiter}, Mode::kBlacklist)->Print(&printed);
    EXPECT_EQ(printed.str(), "H264NalUnitTypeFilter[nalUnitTypes=Access unit delimiter, filteringMode=blacklist]");
    std::ostringstream mode;
    // 7 is no named mode, so printing must fall back to the type name and the number.
    mode << static_cast<Mode>(7);
    EXPECT_EQ(mode.str(), "[Unknown tavrin::media::video::H264NalUnitTypeFilteringMode=7]");
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
