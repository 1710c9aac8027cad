// The H.264 parameter sets that other stacks put in their session descriptions (sprop-parameter-sets,
// RFC 6184 section 8.1), read by our parser and by ffmpeg's.
#include "../H264TestStreams.h"

#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/InteropCorpus.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BitReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using test::Bytes;

// Pipes the text through the base64 tool. A failed run is recorded but still returns whatever was
// printed, so the caller has to check the size before it uses the bytes.
Bytes Base64Decode(const std::string& text) {
    const auto result = tavrin::test::ExternalProcess::Run({"base64", "-d"}, text);
    EXPECT_EQ(result.exitCode, 0) << text;
    return Bytes(result.output.begin(), result.output.end());
}

TEST(H264ParameterSetsInteropTest, ReadsTheParameterSetsOfSessionDescriptionsAsFfmpegDoes) {
    const auto folder = tavrin::test::InteropCorpus("sdp");
    // Counts the pairs that passed through all comparisons. Without it, an empty folder or a
    // pattern that matches nothing would let the test succeed.
    size_t sets = 0;
    // Needs two values with a comma between them, taken as the sequence set and then the picture
    // set. A description that lists a single set is passed over.
    const std::regex sprop("sprop-parameter-sets=([A-Za-z0-9+/=]+),([A-Za-z0-9+/=]+)");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The iterator points into text and sprop, so both must outlive the loop.
        for (std::sregex_iterator it(text.begin(), text.end(), sprop), end; it != end; ++it) {
            SCOPED_TRACE(entry.path().filename().string());
            const Bytes sps = Base64Decode((*it)[1].str());
            const Bytes pps = Base64Decode((*it)[2].str());
            // One NAL header byte and three bytes of profile, constraint flags and level come
            // before the first coded field. The size checks also keep the size() - 1 below from
            // wrapping around.
            ASSERT_GT(sps.size(), 4u);
            ASSERT_GT(pps.size(), 1u);
            // ffmpeg reports parameter sets only for a stream with a picture: any IDR slice will do.
            std::string stream;
            for (const Bytes& unit : {sps, pps, Bytes{0x65, 0x88, 0x84, 0x00, 0x33, 0xFF, 0xFF, 0x80}}) {
                // The explicit length is required: as a C string the literal would end at its
                // first zero byte and append nothing.
                stream.append("\0\0\0\1", 4);
                stream.append(unit.begin(), unit.end());
            }
            const auto traced = test::TraceWithFfmpeg(stream);
            // These are assertions that end the test, because the code below indexes the first two
            // entries and relies on their order.
            ASSERT_GE(traced.size(), 2u);
            ASSERT_EQ(traced[0].heading, "Sequence Parameter Set");
            ASSERT_EQ(traced[1].heading, "Picture Parameter Set");

            const auto logger = std::make_shared<logging::Logger>("Test", boost::none, false);
            // One decoder object is shared by the bit reader and the Golomb reader.
            const auto decoder = std::make_shared<H264EmulationPreventionByteSkippingBitDecoder>();
            H264BitStreamParser parser(logger, std::make_shared<memory::BitReader>(logger, decoder),
                                       std::make_shared<GolombCodeReader>(logger, decoder));
            // Skips the NAL header byte, and the length is in bits: a set of 10 bytes is passed as
            // 9 * 8 = 72.
            const auto set = parser.TryParseSequenceParameterSetData(sps.data() + 1, (sps.size() - 1) * 8);
            ASSERT_TRUE(set);
            const auto& t = traced[0];
            EXPECT_EQ(set->sequenceParameterSetId, t.Get("seq_parameter_set_id"));
            // The parser has already added the 4 that the coded field leaves out, so a traced 0
            // corresponds to 4 here. The two size fields below stay in their minus-one form on
            // both sides.
            EXPECT_EQ(set->log2MaxFrameNum, t.Get("log2_max_frame_num_minus4") + 4);
            EXPECT_EQ(set->picOrderCountType, t.Get("pic_order_cnt_type"));
            EXPECT_EQ(set->picWidthInMacroblocksMinus1, t.Get("pic_width_in_mbs_minus1"));
            EXPECT_EQ(set->picHeightInMapUnitsMinus1, t.Get("pic_height_in_map_units_minus1"));
            EXPECT_EQ(set->frameMbsOnlyFlag, t.Get("frame_mbs_only_flag") == 1);
            // The parser has no separate flag: the presence of the cropping value stands for it.
            // The offsets themselves are not compared.
            EXPECT_EQ(set->frameCropping.has_value(), t.Get("frame_cropping_flag") == 1);
            const auto pictureSet = parser.TryParsePictureParameterSetData(pps.data() + 1, (pps.size() - 1) * 8);
            ASSERT_TRUE(pictureSet);
            EXPECT_EQ(pictureSet->pictureParameterSetId, traced[1].Get("pic_parameter_set_id"));
            EXPECT_EQ(pictureSet->sequenceParameterSetId, traced[1].Get("seq_parameter_set_id"));
            EXPECT_EQ(pictureSet->bottomFieldPicOrderInFramePresentFlag,
                      traced[1].Get("bottom_field_pic_order_in_frame_present_flag") == 1);
            ++sets;
        }
    }
    EXPECT_GE(sets, 1u);
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
