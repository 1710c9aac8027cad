#include "Platform/Apple/DecompressionSession.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformFaults.h"
#include "Platform/Apple/VideoFormatDescription.h"

#include "CommonTest/ExternalProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {
namespace {

using Bytes = std::vector<uint8_t>;

// SPS, PPS and IDR slice of one libx264 picture, start codes removed.
std::vector<Bytes> OnePicture() {
    const auto result = test::ExternalProcess::Run(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25",
         "-frames:v", "1", "-c:v", "libx264", "-profile:v", "baseline", "-x264-params", "aud=0", "-f", "h264", "-"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const std::string& stream = result.output;
    std::vector<Bytes> units;
    size_t start = std::string::npos;
    for (size_t i = 0; i + 3 <= stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            if (start != std::string::npos) {
                size_t end = i;
                while (end > start && stream[end - 1] == 0) {
                    --end;
                }
                units.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(start),
                                   stream.begin() + static_cast<std::ptrdiff_t>(end));
            }
            start = i + 3;
            i += 2;
        }
    }
    units.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(start), stream.end());
    std::vector<Bytes> kept;
    for (auto& unit : units) {
        const int type = unit[0] & 0x1F;
        if (type == 7 || type == 8 || type == 5) {
            kept.push_back(std::move(unit));
        }
    }
    return kept;
}

TEST(DecompressionSessionTest, FormatDescriptionsNeedAnSpsThenAPpsAndAKnownPrefixLength) {
    const Bytes sps{0x67, 0x42, 0xC0, 0x1E};
    const Bytes pps{0x68, 0xCE, 0x3C, 0x80};
    const Bytes slice{0x65, 0x88};
    struct Case {
        const char* name;
        std::vector<const Bytes*> sets;
        int prefix;
        OsStatus expected;
    };
    for (const auto& c :
         std::vector<Case>{{"SPS and PPS", {&sps, &pps}, 4, kNoError},
                           {"two-byte prefix", {&sps, &pps}, 2, kNoError},
                           {"reversed", {&pps, &sps}, 4, kFormatDescriptionInvalidParameter},
                           {"SPS alone", {&sps}, 4, kFormatDescriptionInvalidParameter},
                           {"slice for a PPS", {&sps, &slice}, 4, kFormatDescriptionInvalidParameter},
                           {"three-byte prefix", {&sps, &pps}, 3, kFormatDescriptionInvalidParameter}}) {
        std::vector<const uint8_t*> pointers;
        std::vector<size_t> sizes;
        for (const auto* set : c.sets) {
            pointers.push_back(set->data());
            sizes.push_back(set->size());
        }
        std::shared_ptr<const VideoFormatDescription> description;
        EXPECT_EQ(VideoFormatDescription::CreateFromH264ParameterSets(pointers.data(), sizes.data(), pointers.size(),
                                                                      c.prefix, &description),
                  c.expected)
            << c.name;
        EXPECT_EQ(description != nullptr, c.expected == kNoError) << c.name;
    }
    std::shared_ptr<DecompressionSession> session;
    EXPECT_EQ(DecompressionSession::Create(nullptr, kPixelFormatNv12VideoRange, &session), kSessionParameterError);
    EXPECT_EQ(session, nullptr);
}

// A length prefix that runs past the sample is bad data for the handler, never a read past it;
// a good sample gives an NV12 image of the stream's size before the call returns.
TEST(DecompressionSessionTest, SamplesAreCheckedAgainstTheirLengthPrefixesAndDecodedSynchronously) {
    PlatformFaults::Reset();
    const auto units = OnePicture();
    ASSERT_EQ(units.size(), 3u);
    const uint8_t* sets[] = {units[0].data(), units[1].data()};
    const size_t sizes[] = {units[0].size(), units[1].size()};
    std::shared_ptr<const VideoFormatDescription> description;
    ASSERT_EQ(VideoFormatDescription::CreateFromH264ParameterSets(sets, sizes, 2, 4, &description), kNoError);

    const auto prefixed = [](const Bytes& nal, size_t claimed) {
        Bytes sample{static_cast<uint8_t>(claimed >> 24), static_cast<uint8_t>(claimed >> 16),
                     static_cast<uint8_t>(claimed >> 8), static_cast<uint8_t>(claimed)};
        sample.insert(sample.end(), nal.begin(), nal.end());
        return sample;
    };
    struct Case {
        const char* name;
        Bytes sample;
        OsStatus status;
    };
    const Bytes& slice = units[2];
    for (const auto& c :
         std::vector<Case>{{"length past the end", prefixed(slice, slice.size() + 1), kVideoDecoderBadDataError},
                           {"prefix cut short", Bytes{0x00, 0x00}, kVideoDecoderBadDataError},
                           {"zero length", prefixed(Bytes{}, 0), kVideoDecoderBadDataError},
                           {"whole slice", prefixed(slice, slice.size()), kNoError}}) {
        std::shared_ptr<DecompressionSession> session;
        ASSERT_EQ(DecompressionSession::Create(description, kPixelFormatNv12VideoRange, &session), kNoError);
        std::vector<OsStatus> statuses;
        std::shared_ptr<PixelBuffer> image;
        EXPECT_EQ(session->DecodeFrame(
                      c.sample.data(), c.sample.size(), 0,
                      [&](OsStatus status, uint32_t, const std::shared_ptr<PixelBuffer>& decoded, int64_t, int64_t) {
                          statuses.push_back(status);
                          image = decoded;
                      }),
                  kNoError)
            << c.name;
        EXPECT_EQ(statuses, std::vector<OsStatus>{c.status}) << c.name;
        EXPECT_EQ(image != nullptr, c.status == kNoError) << c.name;
        if (image) {
            EXPECT_EQ(image->GetWidth(), 64u);
            EXPECT_EQ(image->GetHeight(), 48u);
            EXPECT_EQ(image->GetPixelFormatType(), kPixelFormatNv12VideoRange);
            EXPECT_EQ(image->GetBaseAddressOfPlane(0), nullptr) << "readable only while locked";
        }
        session->Invalidate();
        EXPECT_EQ(session->DecodeFrame(c.sample.data(), c.sample.size(), 0,
                                       [](OsStatus, uint32_t, const std::shared_ptr<PixelBuffer>&, int64_t, int64_t) {
                                           ADD_FAILURE() << "output from an invalidated session";
                                       }),
                  kInvalidSessionError);
    }
}

}  // namespace
}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
