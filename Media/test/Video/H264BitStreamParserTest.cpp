/*
 * Exercises the H.264 parameter set and slice header parser, first with bit strings written by the
 * tests and then with encoder output. Field structs are turned into bits and parsed, and the
 * result is compared with the values that went in; for encoder output the reference is ffmpeg's
 * trace of the same stream. Order matters: the parser stores parameter sets by id, and a slice
 * header can be read only after the picture set it names, and the sequence set which that one
 * names, have been parsed. Data that can't be parsed gives an empty result and a log line.
 */
#include "H264TestStreams.h"

#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BitReader.h"
#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using test::BitWriter;
using test::Bytes;
using test::SliceFields;
using test::SpsFields;
using test::WriteSlice;
using test::WriteSps;

// Each call builds a parser with an empty store, so sets from one case can't reach the next. The
// bit reader and the Golomb reader get the same decoder object, and both log to the same logger as
// the parser.
std::shared_ptr<H264BitStreamParser> NewParser() {
    const auto logger = std::make_shared<logging::Logger>("Test", boost::none, false);
    const auto decoder = std::make_shared<H264EmulationPreventionByteSkippingBitDecoder>();
    return std::make_shared<H264BitStreamParser>(logger, std::make_shared<memory::BitReader>(logger, decoder),
                                                 std::make_shared<GolombCodeReader>(logger, decoder));
}

// The data starts at the profile byte, without the NAL unit header, and its length is given in
// bits: 4 bytes are passed as 32.
boost::optional<SequenceParameterSet> ParseSps(H264BitStreamParser* parser, const Bytes& rbsp) {
    return parser->TryParseSequenceParameterSetData(rbsp.data(), rbsp.size() * 8);
}

// Each case alters the default fields, writes them as bits and parses them back. Checks on fields
// that lie after a skipped part also prove the skip, since a wrong length would shift them.
TEST(H264BitStreamParserTest, SequenceParameterSetsKeepTheFieldsSliceHeadersAndPictureSizesNeed) {
    struct Case {
        const char* name;
        std::function<void(SpsFields*)> change;
        // Holds what is special to the case; the loop below checks the id, the frame number width
        // and the order count type for every case.
        std::function<void(const SequenceParameterSet&)> check;
    };
    const Case cases[] = {
        {"baseline skips the chroma block", [](SpsFields*) {},
         [](const SequenceParameterSet& s) {
             // This field is optional, and EXPECT_FALSE on it means that it was absent from the
             // data. A flag that was present and 0 is tested with EXPECT_EQ against false, as in
             // the 4:4:4 case with scaling lists.
             EXPECT_FALSE(s.separateColourPlaneFlag);
             EXPECT_EQ(s.log2MaxPicOrderCountLsbMinus4, 2u);
             EXPECT_FALSE(s.deltaPicOrderAlwaysZeroFlag);
             // The default size is 320x240: (19 + 1) * 16 by (14 + 1) * 16.
             EXPECT_EQ(s.picWidthInMacroblocksMinus1, 19u);
             EXPECT_EQ(s.picHeightInMapUnitsMinus1, 14u);
             EXPECT_TRUE(s.frameMbsOnlyFlag);
             EXPECT_FALSE(s.frameCropping);
         }},
        {"high 4:2:0 has no colour plane flag", [](SpsFields* f) { f->profileIdc = 100; },
         [](const SequenceParameterSet& s) {
             // Profile 100 carries the chroma block, but the colour plane flag is in it only for
             // chroma_format_idc 3.
             EXPECT_FALSE(s.separateColourPlaneFlag);
             EXPECT_EQ(s.picWidthInMacroblocksMinus1, 19u);
         }},
        {"4:4:4 with separate colour planes",
         [](SpsFields* f) {
             f->profileIdc = 244;
             f->chromaFormatIdc = 3;
             f->separateColourPlane = true;
         },
         [](const SequenceParameterSet& s) { EXPECT_EQ(s.separateColourPlaneFlag, true); }},
        {"scaling lists are skipped",
         [](SpsFields* f) {
             f->profileIdc = 100;
             f->scalingLists = true;
             // Lies after the scaling lists in the data, so reading 79 back shows that the lists
             // were passed over to the exact bit.
             f->widthMbsMinus1 = 79;
         },
         [](const SequenceParameterSet& s) {
             EXPECT_EQ(s.picWidthInMacroblocksMinus1, 79u);
             EXPECT_EQ(s.picHeightInMapUnitsMinus1, 14u);
         }},
        {"twelve scaling lists with 4:4:4",
         [](SpsFields* f) {
             // With chroma_format_idc 3 there are twelve lists instead of eight; stopping after
             // eight would misread what follows.
             f->profileIdc = 244;
             f->chromaFormatIdc = 3;
             f->scalingLists = true;
         },
         [](const SequenceParameterSet& s) {
             EXPECT_EQ(s.separateColourPlaneFlag, false);
             EXPECT_EQ(s.picHeightInMapUnitsMinus1, 14u);
         }},
        {"largest ids and frame number width",
         [](SpsFields* f) {
             f->id = 31;
             // 12 is the largest value allowed and gives a frame number of 12 + 4 = 16 bits.
             f->log2MaxFrameNumMinus4 = 12;
         },
         [](const SequenceParameterSet& s) {
             EXPECT_EQ(s.sequenceParameterSetId, 31u);
             EXPECT_EQ(s.log2MaxFrameNum, 16u);
         }},
        {"picture order count type 1 with a cycle",
         [](SpsFields* f) {
             f->pocType = 1;
             // The cycle is a count followed by signed codes, here three of them with one
             // negative. The check on the width, which comes later in the data, shows that all
             // were consumed.
             f->refFrameOffsets = {5, -7, 300};
         },
         [](const SequenceParameterSet& s) {
             EXPECT_EQ(s.deltaPicOrderAlwaysZeroFlag, false);
             // Belongs to order count type 0 alone, so it is absent here.
             EXPECT_FALSE(s.log2MaxPicOrderCountLsbMinus4);
             EXPECT_EQ(s.picWidthInMacroblocksMinus1, 19u);
         }},
        {"picture order count type 1 without a cycle",
         [](SpsFields* f) {
             f->pocType = 1;
             f->deltaAlwaysZero = true;
         },
         [](const SequenceParameterSet& s) { EXPECT_EQ(s.deltaPicOrderAlwaysZeroFlag, true); }},
        {"picture order count type 2", [](SpsFields* f) { f->pocType = 2; },
         [](const SequenceParameterSet& s) {
             // Type 2 has no elements of its own, so the optional fields of types 0 and 1 both
             // stay empty.
             EXPECT_FALSE(s.log2MaxPicOrderCountLsbMinus4);
             EXPECT_FALSE(s.deltaPicOrderAlwaysZeroFlag);
             EXPECT_EQ(s.picHeightInMapUnitsMinus1, 14u);
         }},
        {"picture order count type 3 reads nothing more", [](SpsFields* f) { f->pocType = 3; },
         [](const SequenceParameterSet& s) { EXPECT_EQ(s.picOrderCountType, 3u); }},
        {"fields and cropping",
         [](SpsFields* f) {
             // With this flag at 0, one more flag follows it, which the parser has to pass over
             // before it reaches the cropping fields.
             f->frameMbsOnly = false;
             f->cropping = true;
             // Left, right, top, bottom. The four values differ, so a swapped pair would show.
             f->crop = {8, 0, 1, 2};
         },
         [](const SequenceParameterSet& s) {
             EXPECT_FALSE(s.frameMbsOnlyFlag);
             // Leaves the lambda before an empty optional would be dereferenced.
             ASSERT_TRUE(s.frameCropping);
             EXPECT_EQ(s.frameCropping->leftOffset, 8u);
             EXPECT_EQ(s.frameCropping->rightOffset, 0u);
             EXPECT_EQ(s.frameCropping->topOffset, 1u);
             EXPECT_EQ(s.frameCropping->bottomOffset, 2u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpsFields fields;
        c.change(&fields);
        const auto parser = NewParser();
        const Bytes rbsp = WriteSps(fields).ToRbspWithEmulationPrevention();
        const auto parsed = ParseSps(parser.get(), rbsp);
        // Ends the whole test on failure, because the lines below dereference the result.
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->sequenceParameterSetId, fields.id);
        // The parsed set holds the width with 4 already added, while log2MaxPicOrderCountLsbMinus4
        // stays as it is coded.
        EXPECT_EQ(parsed->log2MaxFrameNum, fields.log2MaxFrameNumMinus4 + 4);
        // Also holds for type 3, which the parser accepts and returns as read.
        EXPECT_EQ(parsed->picOrderCountType, fields.pocType);
        c.check(*parsed);
        // A successful parse also stores the set under its id, so it can be fetched afterwards.
        const auto stored = parser->GetSequenceParameterSetForId(fields.id);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->picWidthInMacroblocksMinus1, parsed->picWidthInMacroblocksMinus1);
    }
}

// A refused set must not disturb the store. A good set with id 3 is parsed first, then the bad
// data, and afterwards set 3 still has to have its own width.
TEST(H264BitStreamParserTest, BadSequenceParameterSetsAreRefusedWithTheirLineAndLeaveTheStore) {
    struct Case {
        const char* name;
        std::function<Bytes()> rbsp;
        size_t bitLength;  // 0: the whole data
        // Looked for inside the captured log text, so the beginning of a message is enough, as in
        // the case with scaling lists.
        const char* line;
    };
    // Makes a function that builds the bad set. The id is 3 before change runs, so a bad set would
    // overwrite the good one if it were stored, and the id 32 case can still replace it. The
    // change is captured by value because the returned function outlives the parameter.
    const auto with = [](std::function<void(SpsFields*)> change) {
        return [change]() {
            SpsFields f;
            f.id = 3;
            change(&f);
            return WriteSps(f).ToRbspWithEmulationPrevention();
        };
    };
    // Range messages quote the element as coded: a frame number width of 17 appears as 13, which
    // is 17 - 4.
    const Case cases[] = {
        {"id 32", with([](SpsFields* f) { f->id = 32; }), 0,
         "The value of seq_parameter_set_id shall be in the range of 0 to 31, inclusive. The current value is [32]"},
        {"chroma format 4", with([](SpsFields* f) {
             // A baseline profile has no chroma_format_idc, so the profile has to change for the
             // bad value to be read at all.
             f->profileIdc = 100;
             f->chromaFormatIdc = 4;
         }),
         0, "The value of chroma_format_idc shall be in the range of 0 to 3, inclusive. The current value is [4]"},
        {"frame number width 17", with([](SpsFields* f) { f->log2MaxFrameNumMinus4 = 13; }), 0,
         "The value of log2_max_frame_num_minus4 shall be in the range of 0 to 12, inclusive. The current value is "
         "[13]"},
        {"the id runs into the emulation-prevention byte",
         []() {
             // Profile, constraint flags and level use 24 bits. The last byte is a 3 after two
             // zero bytes, so it is dropped as emulation prevention and no bits are left for the
             // id, even though the length says 32.
             return Bytes{0x42, 0x00, 0x00, 0x03};
         },
         32,
         "Sequence Parameter Set: Cannot read Unsigned Golomb Code into [sequenceParameterSetId] at offset [24]. "
         "Buffer length [32] is too small."},
        {"no level",
         []() {
             // After the 8 profile bits, 16 more are to be skipped, but only 8 remain.
             return Bytes{0x42, 0x00};
         },
         16, "Sequence Parameter Set: Cannot skip [16] bits at offset [8]. Buffer length [16] is too small."},
        {"scaling lists cut short",
         []() {
             BitWriter w;
             // After the id come chroma format 1, two bit depths coded as 0, no transform bypass,
             // the matrix flag, the flag of the first list and its first delta. With the 24
             // leading bits this makes exactly 40, so the five bytes end inside that list with no
             // padding left to read.
             w.Bits(100, 8).Bits(0, 16).Ue(0).Ue(1).Ue(0).Ue(0).Flag(false).Flag(true).Flag(true).Se(5);
             return w.ToRbspWithEmulationPrevention(false);
         },
         0, "Sequence parameter set data ["},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parser = NewParser();
        SpsFields kept;
        kept.id = 3;
        // Differs from the default of 19 that the bad sets use, so a replaced set would be noticed
        // at the end of the loop.
        kept.widthMbsMinus1 = 44;
        ASSERT_TRUE(ParseSps(parser.get(), WriteSps(kept).ToRbspWithEmulationPrevention()));
        const tavrin::test::CapturingLogSink lines;
        const Bytes rbsp = c.rbsp();
        EXPECT_FALSE(
            parser->TryParseSequenceParameterSetData(rbsp.data(), c.bitLength ? c.bitLength : rbsp.size() * 8));
        EXPECT_TRUE(lines.Contains(c.line)) << c.line;
        ASSERT_NE(parser->GetSequenceParameterSetForId(3), nullptr);
        EXPECT_EQ(parser->GetSequenceParameterSetForId(3)->picWidthInMacroblocksMinus1, 44u);
    }
    // Cut right after direct_8x8_inference_flag: the cropping flag is missing.
    BitWriter w;
    // 24 bits of profile, flags and level, then codes of 1, 1, 1, 3, 3, 1, 9, 7, 1 and 1 bits: 52
    // in all.
    w.Bits(66, 8).Bits(0, 16).Ue(0).Ue(0).Ue(0).Ue(2).Ue(1).Flag(false).Ue(19).Ue(14).Flag(true).Flag(true);
    const size_t cut = w.BitCount();
    const Bytes rbsp = w.ToRbspWithEmulationPrevention(false);
    const auto parser = NewParser();
    const tavrin::test::CapturingLogSink lines;
    // The length is the bit count, not the whole bytes: 52 bits take up 7 bytes, and the first of
    // the 4 bits left over would otherwise be read as the cropping flag.
    EXPECT_FALSE(parser->TryParseSequenceParameterSetData(rbsp.data(), cut));
    EXPECT_TRUE(lines.Contains("Sequence Parameter Set: Cannot read [1] bits into [frameCroppingFlag] at offset [" +
                               std::to_string(cut) + "]"));
    // The id had been read as 0 by then, yet a set that fails later on is not stored.
    EXPECT_EQ(parser->GetSequenceParameterSetForId(0), nullptr);
}

// A null pointer is the caller's mistake and throws, while bad data gives an empty result.
TEST(H264BitStreamParserTest, NullDataIsAProgrammingError) {
    const auto parser = NewParser();
    EXPECT_THROW(parser->TryParseSequenceParameterSetData(nullptr, 8), system::TavrinException);
    EXPECT_THROW(parser->TryParsePictureParameterSetData(nullptr, 8), system::TavrinException);
    EXPECT_THROW(parser->TryParseSliceHeader(nullptr, 8, H264NalUnitType::kCodedSliceIdr), system::TavrinException);
}

TEST(H264BitStreamParserTest, PictureParameterSetsKeepTheirLeadingFields) {
    const auto parser = NewParser();
    const Bytes d0 = {0xD0};  // 1 1 0 1: ids 0 and 0, entropy_coding_mode_flag skipped, flag 1
    // Nothing after the fourth bit is needed: the rest of the byte is zero and the parse still
    // succeeds.
    const auto set = parser->TryParsePictureParameterSetData(d0.data(), 8);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->pictureParameterSetId, 0u);
    EXPECT_EQ(set->sequenceParameterSetId, 0u);
    EXPECT_TRUE(set->bottomFieldPicOrderInFramePresentFlag);

    BitWriter w;
    // Neither id is refused when the picture set is stored, although 300 is above the 255 a slice
    // header may name and no sequence set 40 has been parsed. The reference matters only once a
    // slice header follows it.
    w.Ue(300).Ue(40).Flag(true).Flag(false);
    const Bytes big = w.ToRbspWithEmulationPrevention();
    const auto stored = parser->TryParsePictureParameterSetData(big.data(), big.size() * 8);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pictureParameterSetId, 300u);
    EXPECT_EQ(stored->sequenceParameterSetId, 40u);
    ASSERT_NE(parser->GetPictureParameterSetForId(300), nullptr);

    // The same id again replaces the first set.
    BitWriter again;
    // Set 0 referred to sequence set 0 before, so reading 5 below shows that the newer contents
    // won.
    again.Ue(0).Ue(5).Flag(false).Flag(false);
    const Bytes againBytes = again.ToRbspWithEmulationPrevention();
    ASSERT_TRUE(parser->TryParsePictureParameterSetData(againBytes.data(), againBytes.size() * 8));
    EXPECT_EQ(parser->GetPictureParameterSetForId(0)->sequenceParameterSetId, 5u);

    const tavrin::test::CapturingLogSink lines;
    // Two 1 bits code the two ids as 0. With a length of 2 the next step, skipping
    // entropy_coding_mode_flag, has no bit left.
    const Bytes two = {0xC0};
    EXPECT_FALSE(parser->TryParsePictureParameterSetData(two.data(), 2));
    EXPECT_TRUE(
        lines.Contains("Picture Parameter Set: Cannot skip [1] bits at offset [2]. Buffer length [2] is too small."));
    // The cut set had id 0 too, and the stored one is untouched.
    EXPECT_EQ(parser->GetPictureParameterSetForId(0)->sequenceParameterSetId, 5u);
}

// Which elements a slice header holds depends on both parameter sets and on the unit type. The
// cases vary these and check which optional fields are filled, as well as their values.
TEST(H264BitStreamParserTest, SliceHeadersReadTheElementsThatTellPicturesApart) {
    struct Case {
        const char* name;
        std::function<void(SpsFields*)> sps;
        // Goes into the picture set and into the slice writer alike; if the two disagreed, the
        // slice would hold other elements than the parser expects.
        bool bottomFieldPicOrderPresent;
        H264NalUnitType type;
        // The values stand in this order: first macroblock, slice type, picture set id, colour
        // plane, frame number, field flag, bottom field flag, idr_pic_id, order count low bits,
        // bottom delta, then the two deltas of order count type 1.
        SliceFields slice;
        std::function<void(const SliceHeader&)> check;
    };
    const auto same = [](SpsFields*) {};
    const Case cases[] = {
        {"IDR frame with order count type 0", same, false, H264NalUnitType::kCodedSliceIdr,
         SliceFields{0, 7, 0, 0, 9, false, false, 4, 13},
         [](const SliceHeader& h) {
             EXPECT_EQ(h.sliceType, 7u);
             EXPECT_EQ(h.frameNumber, 9u);
             EXPECT_EQ(h.idrPicId, 4u);
             // The default sequence set codes this in 2 + 4 = 6 bits, so values up to 63 fit.
             EXPECT_EQ(h.picOrderCountLsb, 13u);
             // Absent, not false: a sequence made of frames only has no field_pic_flag in its
             // slices.
             EXPECT_FALSE(h.fieldPicFlag);
             EXPECT_FALSE(h.bottomFieldFlag);
             EXPECT_FALSE(h.deltaPicOrderCountBottom);
             EXPECT_TRUE(h.deltaPicOrderCount.empty());
         }},
        {"non-IDR slice has no idr_pic_id", same, false, H264NalUnitType::kCodedSliceNonIdr,
         SliceFields{120, 5, 0, 0, 3},
         [](const SliceHeader& h) {
             EXPECT_EQ(h.firstMacroblockInSlice, 120u);
             // Only IDR slices code idr_pic_id, and the data passed in has no NAL unit header, so
             // the parser depends on the type given by the caller.
             EXPECT_FALSE(h.idrPicId);
         }},
        {"slice type 9 and frame_num of 16 bits", [](SpsFields* f) { f->log2MaxFrameNumMinus4 = 12; }, false,
         H264NalUnitType::kCodedSliceNonIdr, SliceFields{0, 9, 0, 0, 65535},
         [](const SliceHeader& h) {
             EXPECT_EQ(h.sliceType, 9u);
             // The largest value that 16 bits can hold; a narrower read would cut it.
             EXPECT_EQ(h.frameNumber, 65535u);
             EXPECT_EQ(h.sequenceParameterSet.log2MaxFrameNum, 16u);
         }},
        {"frame of a field sequence", [](SpsFields* f) { f->frameMbsOnly = false; }, true,
         H264NalUnitType::kCodedSliceNonIdr, SliceFields{0, 0, 0, 0, 2, false, false, 0, 6, -3},
         [](const SliceHeader& h) {
             // Present and false here, because the sequence allows fields. bottom_field_flag
             // follows only a field_pic_flag of 1, so it is absent.
             EXPECT_EQ(h.fieldPicFlag, false);
             EXPECT_FALSE(h.bottomFieldFlag);
             // Coded because the picture set flag is on and the slice belongs to a frame, not a
             // field.
             EXPECT_EQ(h.deltaPicOrderCountBottom, -3);
         }},
        {"bottom field", [](SpsFields* f) { f->frameMbsOnly = false; }, true, H264NalUnitType::kCodedSliceNonIdr,
         SliceFields{0, 0, 0, 0, 2, true, true, 0, 6},
         [](const SliceHeader& h) {
             EXPECT_EQ(h.fieldPicFlag, true);
             EXPECT_EQ(h.bottomFieldFlag, true);
             // The picture set flag is on here as well, but a field slice has no bottom delta.
             EXPECT_FALSE(h.deltaPicOrderCountBottom);
         }},
        {"order count type 1, one delta", [](SpsFields* f) { f->pocType = 1; }, false,
         H264NalUnitType::kCodedSliceNonIdr, SliceFields{0, 0, 0, 0, 1, false, false, 0, 0, 0, -7, 0},
         [](const SliceHeader& h) {
             // The second delta needs the picture set flag, which is off here and on in the next
             // case.
             ASSERT_EQ(h.deltaPicOrderCount.size(), 1u);
             EXPECT_EQ(h.deltaPicOrderCount[0], -7);
             EXPECT_FALSE(h.picOrderCountLsb);
         }},
        {"order count type 1, two deltas", [](SpsFields* f) { f->pocType = 1; }, true,
         H264NalUnitType::kCodedSliceNonIdr, SliceFields{0, 0, 0, 0, 1, false, false, 0, 0, 0, 5, -6},
         [](const SliceHeader& h) {
             ASSERT_EQ(h.deltaPicOrderCount.size(), 2u);
             EXPECT_EQ(h.deltaPicOrderCount[1], -6);
         }},
        {"order count type 1, always zero",
         [](SpsFields* f) {
             f->pocType = 1;
             // With this flag set neither delta is coded, even though the picture set flag is on.
             f->deltaAlwaysZero = true;
         },
         true, H264NalUnitType::kCodedSliceNonIdr, SliceFields{0, 0, 0, 0, 1},
         [](const SliceHeader& h) { EXPECT_TRUE(h.deltaPicOrderCount.empty()); }},
        {"order count type 2", [](SpsFields* f) { f->pocType = 2; }, true, H264NalUnitType::kCodedSliceIdr,
         SliceFields{0, 2, 0, 0, 0, false, false, 65},
         [](const SliceHeader& h) {
             // For type 2 the slice codes neither the low bits nor the deltas.
             EXPECT_FALSE(h.picOrderCountLsb);
             EXPECT_TRUE(h.deltaPicOrderCount.empty());
             EXPECT_EQ(h.idrPicId, 65u);
         }},
        {"colour plane 2",
         [](SpsFields* f) {
             f->profileIdc = 244;
             f->chromaFormatIdc = 3;
             // Puts a two-bit colour_plane_id before frame_num. With plane 2 and frame number 11
             // the bits are 10 1011; if the plane were not consumed, the four bits of frame_num
             // would read 1010, which is 10.
             f->separateColourPlane = true;
         },
         false, H264NalUnitType::kCodedSliceNonIdr, SliceFields{0, 0, 0, 2, 11},
         [](const SliceHeader& h) { EXPECT_EQ(h.frameNumber, 11u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpsFields sps;
        c.sps(&sps);
        const auto parser = NewParser();
        ASSERT_TRUE(ParseSps(parser.get(), WriteSps(sps).ToRbspWithEmulationPrevention()));
        BitWriter pps;
        pps.Ue(0).Ue(0).Flag(false).Flag(c.bottomFieldPicOrderPresent);
        const Bytes ppsBytes = pps.ToRbspWithEmulationPrevention();
        ASSERT_TRUE(parser->TryParsePictureParameterSetData(ppsBytes.data(), ppsBytes.size() * 8));
        // Written from the same fields as the sequence set, because the bit widths of frame_num
        // and of the order count come from there.
        const Bytes slice = WriteSlice(sps, c.bottomFieldPicOrderPresent, c.type, c.slice);
        const auto header = parser->TryParseSliceHeader(slice.data(), slice.size() * 8, c.type);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->pictureParameterSetId, 0u);
        EXPECT_EQ(header->pictureParameterSet.bottomFieldPicOrderInFramePresentFlag, c.bottomFieldPicOrderPresent);
        EXPECT_EQ(header->sequenceParameterSet.picOrderCountType, sps.pocType);
        c.check(*header);
    }
}

// In these cases both parameter sets are accepted and only the slice is refused. Even a picture
// set that names an unknown sequence set parses, and the gap shows when the slice header follows
// the reference.
TEST(H264BitStreamParserTest, BadSliceHeadersGiveNothingAndTheirLine) {
    struct Case {
        const char* name;
        std::function<void(SpsFields*)> sps;
        // The sequence set that picture set 0 names. The stored one has id 0, so 40 leads nowhere.
        uint32_t ppsSpsId;
        SliceFields slice;
        const char* line;
    };
    const auto same = [](SpsFields*) {};
    // Needed for colour_plane_id to be in the slice at all. The field has two bits, so it can hold
    // the 3 that the range check refuses.
    const auto separatePlanes = [](SpsFields* f) {
        f->profileIdc = 244;
        f->chromaFormatIdc = 3;
        f->separateColourPlane = true;
    };
    // For the unknown sequence set, the first macroblock, slice type and picture set id take 9
    // bits with the default slice fields, so the lookup fails at offset 9.
    const Case cases[] = {
        {"slice type 10", same, 0, SliceFields{0, 10},
         "The value of slice_type shall be in the range of 0 to 9, inclusive. The current value is [10]"},
        {"picture set id 256", same, 0, SliceFields{0, 0, 256},
         "The value of pic_parameter_set_id shall be in the range of 0 to 255, inclusive. The current value is [256]"},
        {"unknown picture set", same, 0, SliceFields{0, 0, 7},
         "Received slice_header with unknown pic_parameter_set_id [7]"},
        {"unknown sequence set", same, 40, SliceFields{},
         "Slice Header: Parsing error: expression "
         "[GetSequenceParameterSetForId(pictureParameterSet.sequenceParameterSetId)]"
         " evaluated to boost::none at offset [9]"},
        {"colour plane 3", separatePlanes, 0, SliceFields{0, 0, 0, 3},
         "The value of colour_plane_id shall be in the range of 0 to 2, inclusive. The current value is [3]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpsFields sps;
        c.sps(&sps);
        const auto parser = NewParser();
        ASSERT_TRUE(ParseSps(parser.get(), WriteSps(sps).ToRbspWithEmulationPrevention()));
        BitWriter pps;
        pps.Ue(0).Ue(c.ppsSpsId).Flag(false).Flag(false);
        const Bytes ppsBytes = pps.ToRbspWithEmulationPrevention();
        ASSERT_TRUE(parser->TryParsePictureParameterSetData(ppsBytes.data(), ppsBytes.size() * 8));
        const Bytes slice = WriteSlice(sps, false, H264NalUnitType::kCodedSliceNonIdr, c.slice);
        const tavrin::test::CapturingLogSink lines;
        EXPECT_FALSE(parser->TryParseSliceHeader(slice.data(), slice.size() * 8, H264NalUnitType::kCodedSliceNonIdr));
        EXPECT_TRUE(lines.Contains(c.line)) << c.line;
    }
    // A slice cut inside frame_num.
    const auto parser = NewParser();
    SpsFields sps;
    ASSERT_TRUE(ParseSps(parser.get(), WriteSps(sps).ToRbspWithEmulationPrevention()));
    // The byte starts with 1 1 0 0: both ids are 0 and both flags are off, matching the false
    // passed to WriteSlice.
    const Bytes pps = {0xC0};
    ASSERT_TRUE(parser->TryParsePictureParameterSetData(pps.data(), 8));
    const Bytes slice = WriteSlice(sps, false, H264NalUnitType::kCodedSliceNonIdr, SliceFields{});
    const tavrin::test::CapturingLogSink lines;
    // frame_num is 4 bits wide with the default set and starts at offset 9, so a length of 11
    // leaves only 2.
    EXPECT_FALSE(parser->TryParseSliceHeader(slice.data(), 11, H264NalUnitType::kCodedSliceNonIdr));
    EXPECT_TRUE(lines.Contains(
        "Slice Header: Cannot read [4] bits into [frameNumber] at offset [9]. Buffer length [11] is too small."));
}

// A header stays as it was read when a later set takes over the same id: the header still shows 19
// while the store has 99.
TEST(H264BitStreamParserTest, SliceHeadersKeepCopiesOfTheParameterSets) {
    const auto parser = NewParser();
    SpsFields sps;
    ASSERT_TRUE(ParseSps(parser.get(), WriteSps(sps).ToRbspWithEmulationPrevention()));
    const Bytes pps = {0xC0};
    ASSERT_TRUE(parser->TryParsePictureParameterSetData(pps.data(), 8));
    const Bytes slice = WriteSlice(sps, false, H264NalUnitType::kCodedSliceIdr, SliceFields{});
    const auto header = parser->TryParseSliceHeader(slice.data(), slice.size() * 8, H264NalUnitType::kCodedSliceIdr);
    ASSERT_TRUE(header);
    sps.widthMbsMinus1 = 99;
    ASSERT_TRUE(ParseSps(parser.get(), WriteSps(sps).ToRbspWithEmulationPrevention()));
    EXPECT_EQ(header->sequenceParameterSet.picWidthInMacroblocksMinus1, 19u);
    EXPECT_EQ(parser->GetSequenceParameterSetForId(0)->picWidthInMacroblocksMinus1, 99u);
}

// Every field we keep, compared with ffmpeg's own reading of the same stream.
void ExpectToReadWhatFfmpegReads(const std::string& stream) {
    // Trace blocks and units are both taken in stream order. The index next only moves forward, so
    // a unit is compared with the next block of its own kind.
    const auto traced = test::TraceWithFfmpeg(stream);
    const auto parser = NewParser();
    size_t next = 0;
    size_t slices = 0;
    for (const Bytes& unit : test::SplitAnnexB(stream)) {
        // Reading unit[0] and subtracting 1 from the size both need at least the header byte.
        ASSERT_FALSE(unit.empty());
        // The low five bits of the header byte are the unit type: 0x67 gives 7, a sequence set,
        // and 0x65 gives 5, an IDR slice.
        const auto type = static_cast<H264NalUnitType>(unit[0] & 0x1F);
        const uint8_t* data = unit.data() + 1;
        const size_t bits = (unit.size() - 1) * 8;
        if (type == H264NalUnitType::kSequenceParameterSet) {
            // Passes over blocks of other kinds, such as those of units that have no branch here.
            while (next < traced.size() && traced[next].heading != "Sequence Parameter Set") {
                ++next;
            }
            // Fails when the trace has fewer blocks of this kind than the stream has units. The
            // ASSERT checks return from this helper only, so the caller goes on with its next
            // stream.
            ASSERT_LT(next, traced.size());
            const auto& t = traced[next++];
            const auto sps = parser->TryParseSequenceParameterSetData(data, bits);
            ASSERT_TRUE(sps);
            EXPECT_EQ(sps->sequenceParameterSetId, t.Get("seq_parameter_set_id"));
            EXPECT_EQ(sps->log2MaxFrameNum, t.Get("log2_max_frame_num_minus4") + 4);
            EXPECT_EQ(sps->picOrderCountType, t.Get("pic_order_cnt_type"));
            // Presence is compared before the value, so a field that was filled but should be
            // absent is caught too.
            EXPECT_EQ(sps->log2MaxPicOrderCountLsbMinus4.has_value(), t.Has("log2_max_pic_order_cnt_lsb_minus4"));
            if (sps->log2MaxPicOrderCountLsbMinus4) {
                EXPECT_EQ(*sps->log2MaxPicOrderCountLsbMinus4, t.Get("log2_max_pic_order_cnt_lsb_minus4"));
            }
            // Only presence is compared here, as for field_pic_flag in the slice branch.
            EXPECT_EQ(sps->separateColourPlaneFlag.has_value(), t.Has("separate_colour_plane_flag"));
            EXPECT_EQ(sps->picWidthInMacroblocksMinus1, t.Get("pic_width_in_mbs_minus1"));
            EXPECT_EQ(sps->picHeightInMapUnitsMinus1, t.Get("pic_height_in_map_units_minus1"));
            EXPECT_EQ(sps->frameMbsOnlyFlag, t.Get("frame_mbs_only_flag") == 1);
            // The flag is matched against whether the optional is filled, so the offsets are
            // compared only when cropping is on.
            EXPECT_EQ(sps->frameCropping.has_value(), t.Get("frame_cropping_flag") == 1);
            if (sps->frameCropping) {
                EXPECT_EQ(sps->frameCropping->leftOffset, t.Get("frame_crop_left_offset"));
                EXPECT_EQ(sps->frameCropping->rightOffset, t.Get("frame_crop_right_offset"));
                EXPECT_EQ(sps->frameCropping->topOffset, t.Get("frame_crop_top_offset"));
                EXPECT_EQ(sps->frameCropping->bottomOffset, t.Get("frame_crop_bottom_offset"));
            }
        } else if (type == H264NalUnitType::kPictureParameterSet) {
            while (next < traced.size() && traced[next].heading != "Picture Parameter Set") {
                ++next;
            }
            ASSERT_LT(next, traced.size());
            const auto& t = traced[next++];
            const auto pps = parser->TryParsePictureParameterSetData(data, bits);
            ASSERT_TRUE(pps);
            EXPECT_EQ(pps->pictureParameterSetId, t.Get("pic_parameter_set_id"));
            EXPECT_EQ(pps->sequenceParameterSetId, t.Get("seq_parameter_set_id"));
            EXPECT_EQ(pps->bottomFieldPicOrderInFramePresentFlag,
                      t.Get("bottom_field_pic_order_in_frame_present_flag") == 1);
        } else if (type == H264NalUnitType::kCodedSliceIdr || type == H264NalUnitType::kCodedSliceNonIdr) {
            while (next < traced.size() && traced[next].heading != "Slice Header") {
                ++next;
            }
            ASSERT_LT(next, traced.size());
            const auto& t = traced[next++];
            // The type decides whether idr_pic_id is read. The header is read by means of the sets
            // stored from earlier units, so the whole stream has to pass through one parser in
            // order.
            const auto slice = parser->TryParseSliceHeader(data, bits, type);
            ASSERT_TRUE(slice);
            ++slices;
            EXPECT_EQ(slice->firstMacroblockInSlice, t.Get("first_mb_in_slice"));
            EXPECT_EQ(slice->sliceType, t.Get("slice_type"));
            EXPECT_EQ(slice->pictureParameterSetId, t.Get("pic_parameter_set_id"));
            EXPECT_EQ(slice->frameNumber, t.Get("frame_num"));
            EXPECT_EQ(slice->fieldPicFlag.has_value(), t.Has("field_pic_flag"));
            EXPECT_EQ(slice->idrPicId.has_value(), t.Has("idr_pic_id"));
            if (slice->idrPicId) {
                EXPECT_EQ(*slice->idrPicId, t.Get("idr_pic_id"));
            }
            EXPECT_EQ(slice->picOrderCountLsb.has_value(), t.Has("pic_order_cnt_lsb"));
            if (slice->picOrderCountLsb) {
                EXPECT_EQ(*slice->picOrderCountLsb, t.Get("pic_order_cnt_lsb"));
            }
            EXPECT_EQ(slice->deltaPicOrderCountBottom.has_value(), t.Has("delta_pic_order_cnt_bottom"));
            if (slice->deltaPicOrderCountBottom) {
                EXPECT_EQ(*slice->deltaPicOrderCountBottom, t.Get("delta_pic_order_cnt_bottom"));
            }
        }
    }
    // The comparisons above don't run for a stream without slices, so this floor makes such a
    // stream fail. The shortest libx264 encoding below asks for 4 frames.
    EXPECT_GE(slices, 4u);
}

TEST(H264BitStreamParserTest, ReadsWhatFfmpegReadsInLibx264Streams) {
    // Sizes such as 322x242 are not multiples of 16 and need cropping: 322 takes 21 macroblocks,
    // or 336 pixels, of which 14 are cropped away.
    const std::vector<std::vector<std::string>> encodings = {
        {"-i", "testsrc=size=352x288:rate=25", "-frames:v", "6", "-c:v", "libx264", "-profile:v", "baseline",
         "-pix_fmt", "yuv420p"},
        {"-i", "testsrc2=size=640x360:rate=30", "-frames:v", "8", "-c:v", "libx264", "-profile:v", "main", "-slices",
         "4", "-bf", "2", "-pix_fmt", "yuv420p"},
        {"-i", "mandelbrot=size=322x242:rate=25", "-frames:v", "6", "-c:v", "libx264", "-profile:v", "high", "-g", "3",
         "-pix_fmt", "yuv420p"},
        // Interlaced (frame_mbs_only_flag 0, a bottom field order count) with the JVT scaling matrices.
        {"-i", "testsrc=size=320x240:rate=25", "-frames:v", "6", "-c:v", "libx264", "-x264-params",
         "interlaced=1:cqm=jvt", "-pix_fmt", "yuv420p"},
        // High 4:4:4 (chroma_format_idc 3), a new IDR every second frame.
        {"-i", "testsrc=size=176x144:rate=25", "-frames:v", "4", "-c:v", "libx264", "-pix_fmt", "yuv444p",
         "-x264-params", "keyint=2"},
    };
    for (const auto& encoding : encodings) {
        // The checks fail inside the shared helper, so the trace tells which encoding was in use,
        // for example "testsrc=size=176x144:rate=25 keyint=2".
        SCOPED_TRACE(encoding[1] + " " + encoding[encoding.size() - 1]);
        ExpectToReadWhatFfmpegReads(test::EncodeWithFfmpeg(encoding));
    }
}

// OpenH264 called directly: baseline, several slices, cropping to odd sizes, an IDR every few frames.
TEST(H264BitStreamParserTest, ReadsWhatFfmpegReadsInOpenH264Streams) {
    struct Case {
        int width;
        int height;
        int slices;
        int intraPeriod;
    };
    // 330x250 takes 21 by 16 macroblocks, or 336x256, so 6 columns and 6 rows are cropped away.
    // The other two sizes are multiples of 16.
    for (const auto& c : {Case{320, 240, 1, 0}, Case{330, 250, 3, 3}, Case{176, 144, 2, 2}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ExpectToReadWhatFfmpegReads(test::EncodeWithOpenH264(c.width, c.height, 6, c.slices, c.intraPeriod));
    }
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
