/*
 * Runs H.264 samples through DecompressionSession and checks the status, the image and the number
 * of handler calls for each sample. Most streams are made on the spot by running ffmpeg, so the
 * decoding tests need an ffmpeg with libx264 on the machine. Each such test splits the byte stream
 * at its start codes, builds a VideoFormatDescription from the SPS and PPS, creates a session from
 * it, and passes slices with four-byte lengths in front. Handlers write to locals of the test,
 * which works because DecodeFrame calls them before it returns. The later tests end one session
 * and start another, to show that nothing of the first reaches the second.
 */
#include "Platform/Apple/DecompressionSession.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformFaults.h"
#include "Platform/Apple/PlatformStatus.h"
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

// SPS, PPS and the IDR slices of libx264 pictures, start codes removed.
std::vector<Bytes> IdrPictures(int frames, int slices) {
    // With "-g 1" every picture is a key frame, so any one of them can be decoded without the
    // others. "aud=0" keeps access unit delimiters out of the stream, and "slices" sets how many
    // units each picture takes.
    const auto result = tavrin::test::ExternalProcess::Run({"ffmpeg",
                                                            "-hide_banner",
                                                            "-loglevel",
                                                            "error",
                                                            "-f",
                                                            "lavfi",
                                                            "-i",
                                                            "testsrc2=size=64x48:rate=25",
                                                            "-frames:v",
                                                            std::to_string(frames),
                                                            "-c:v",
                                                            "libx264",
                                                            "-profile:v",
                                                            "baseline",
                                                            "-g",
                                                            "1",
                                                            "-x264-params",
                                                            "aud=0:slices=" + std::to_string(slices),
                                                            "-f",
                                                            "h264",
                                                            "-"});
    // EXPECT rather than ASSERT, since ASSERT returns without a value and so cannot be used in a
    // function that returns one.
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const std::string& stream = result.output;
    std::vector<Bytes> units;
    size_t start = std::string::npos;
    // Written as i + 3 <= size because size() - 3 would wrap around for a stream shorter than
    // three bytes.
    for (size_t i = 0; i + 3 <= stream.size(); ++i) {
        // This matches the three-byte start code and also the end of the four-byte one. For 00 00
        // 00 01 67, i = 0 fails, i = 1 matches, and the unit starts at index 4.
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            if (start != std::string::npos) {
                size_t end = i;
                // The extra zero of a four-byte start code lands at the end of the unit before it.
                // Dropping it is harmless, as an H.264 unit never ends in a zero byte.
                while (end > start && stream[end - 1] == 0) {
                    --end;
                }
                units.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(start),
                                   stream.begin() + static_cast<std::ptrdiff_t>(end));
            }
            start = i + 3;
            // Together with the loop's own ++i this moves to the first byte after the start code.
            i += 2;
        }
    }
    // No start code follows the last unit, so it runs to the end of the stream.
    units.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(start), stream.end());
    // Parameter sets repeated before later key frames are left out.
    std::vector<Bytes> kept;
    for (auto& unit : units) {
        // The low five bits of the first byte are the H.264 unit type: 7 is an SPS, 8 a PPS and 5
        // an IDR slice. For example, 0x67 & 0x1F is 7.
        const int type = unit[0] & 0x1F;
        // The size check lets parameter sets in only while fewer than two units are kept. The SPS
        // thus ends up at index 0, the PPS at 1 and slices from 2 on, which the tests index
        // directly. Other types, such as SEI, are dropped.
        if (type == 5 || ((type == 7 || type == 8) && kept.size() < 2)) {
            kept.push_back(std::move(unit));
        }
    }
    return kept;
}

std::vector<Bytes> OnePicture() {
    return IdrPictures(1, 1);
}

// Joins units into one sample, each behind its size as four bytes, highest first: 300 bytes gives
// 00 00 01 2C. The width must agree with the prefix length of 4 given to the format description.
// Passing several units makes one sample of a picture with several slices.
Bytes LengthPrefixed(const std::vector<const Bytes*>& units) {
    Bytes sample;
    for (const auto* unit : units) {
        const size_t size = unit->size();
        sample.insert(sample.end(), {static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                                     static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)});
        sample.insert(sample.end(), unit->begin(), unit->end());
    }
    return sample;
}

TEST(DecompressionSessionTest, FormatDescriptionsNeedAnSpsThenAPpsAndAKnownPrefixLength) {
    // The first bytes carry the types: 0x67 gives 7, 0x68 gives 8 and 0x65 gives 5. The last
    // stands in the PPS position in one of the cases below.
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
        // Declared inside the loop so that it starts out null for each case. The check after the
        // call then shows that a refused pair leaves it null.
        std::shared_ptr<const VideoFormatDescription> description;
        EXPECT_EQ(VideoFormatDescription::CreateFromH264ParameterSets(pointers.data(), sizes.data(), pointers.size(),
                                                                      c.prefix, &description),
                  c.expected)
            << c.name;
        EXPECT_EQ(description != nullptr, c.expected == kNoError) << c.name;
    }
    // A session without a format description is refused, and the output pointer stays null.
    std::shared_ptr<DecompressionSession> session;
    EXPECT_EQ(DecompressionSession::Create(nullptr, kPixelFormatNv12VideoRange, &session), kSessionParameterError);
    EXPECT_EQ(session, nullptr);
}

// A length prefix that runs past the sample is bad data for the handler, never a read past it;
// a good sample gives an NV12 image of the stream's size before the call returns.
TEST(DecompressionSessionTest, SamplesAreCheckedAgainstTheirLengthPrefixesAndDecodedSynchronously) {
    PlatformFaults::Reset();
    const auto units = OnePicture();
    // Stops the test before units 0 to 2 are indexed if the encoder gave anything but an SPS, a
    // PPS and one slice.
    ASSERT_EQ(units.size(), 3u);
    const uint8_t* sets[] = {units[0].data(), units[1].data()};
    const size_t sizes[] = {units[0].size(), units[1].size()};
    std::shared_ptr<const VideoFormatDescription> description;
    ASSERT_EQ(VideoFormatDescription::CreateFromH264ParameterSets(sets, sizes, 2, 4, &description), kNoError);

    // Unlike LengthPrefixed, this takes the claimed length apart from the data, so the two can
    // disagree.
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
    // For a slice of N bytes the first case claims N + 1, so the prefix asks for one byte more
    // than the sample holds. The second case has two of the four prefix bytes, and the third
    // claims a unit with no bytes at all. The last differs from the first only in its claimed
    // length, which shows that the length alone causes the refusal.
    for (const auto& c :
         std::vector<Case>{{"length past the end", prefixed(slice, slice.size() + 1), kVideoDecoderBadDataError},
                           {"prefix cut short", Bytes{0x00, 0x00}, kVideoDecoderBadDataError},
                           {"zero length", prefixed(Bytes{}, 0), kVideoDecoderBadDataError},
                           {"whole slice", prefixed(slice, slice.size()), kNoError}}) {
        // Each case gets a session of its own, because the one before was invalidated at the end
        // of its round.
        std::shared_ptr<DecompressionSession> session;
        ASSERT_EQ(DecompressionSession::Create(description, kPixelFormatNv12VideoRange, &session), kNoError);
        std::vector<OsStatus> statuses;
        std::shared_ptr<PixelBuffer> image;
        // DecodeFrame returns kNoError even for bad data; the decoding error arrives through the
        // handler's status.
        EXPECT_EQ(session->DecodeFrame(
                      c.sample.data(), c.sample.size(), 0,
                      [&](OsStatus status, uint32_t, const std::shared_ptr<PixelBuffer>& decoded, int64_t, int64_t) {
                          statuses.push_back(status);
                          image = decoded;
                      }),
                  kNoError)
            << c.name;
        // Comparing the whole vector checks the status and also that the handler ran exactly once,
        // and did so before DecodeFrame returned.
        EXPECT_EQ(statuses, std::vector<OsStatus>{c.status}) << c.name;
        EXPECT_EQ(image != nullptr, c.status == kNoError) << c.name;
        if (image) {
            EXPECT_EQ(image->GetWidth(), 64u);
            EXPECT_EQ(image->GetHeight(), 48u);
            EXPECT_EQ(image->GetPixelFormatType(), kPixelFormatNv12VideoRange);
            EXPECT_EQ(image->GetBaseAddressOfPlane(0), nullptr) << "readable only while locked";
        }
        // After Invalidate the same sample, even the good one, is refused by the return value and
        // the handler must not run.
        session->Invalidate();
        EXPECT_EQ(session->DecodeFrame(c.sample.data(), c.sample.size(), 0,
                                       [](OsStatus, uint32_t, const std::shared_ptr<PixelBuffer>&, int64_t, int64_t) {
                                           ADD_FAILURE() << "output from an invalidated session";
                                       }),
                  kInvalidSessionError);
    }
}

// A session rebuilt after a picture failed to decode, of the same format or another, decodes its key
// frame: whatever decoder it is given holds nothing of the failed picture.
TEST(DecompressionSessionTest, ASessionAfterAFailedPictureDecodesItsKeyFrame) {
    PlatformFaults::Reset();
    const auto units = IdrPictures(2, 1);
    ASSERT_EQ(units.size(), 4u) << "SPS, PPS, then one slice per picture";
    const uint8_t* sets[] = {units[0].data(), units[1].data()};
    const size_t sizes[] = {units[0].size(), units[1].size()};
    std::shared_ptr<const VideoFormatDescription> description;
    ASSERT_EQ(VideoFormatDescription::CreateFromH264ParameterSets(sets, sizes, 2, 4, &description), kNoError);
    // Byte 3 of an SPS is its level, after the type byte, the profile and the constraint flags. A
    // level of 30 becomes 31 and any other value becomes 30, so the result always differs from the
    // original.
    Bytes otherSps = units[0];
    // Another level: the same pictures under parameter sets that differ.
    otherSps[3] = static_cast<uint8_t>(otherSps[3] == 30 ? 31 : 30);
    // One byte was replaced in place, so the lengths in sizes still hold for this pair.
    const uint8_t* otherSets[] = {otherSps.data(), units[1].data()};
    std::shared_ptr<const VideoFormatDescription> other;
    ASSERT_EQ(VideoFormatDescription::CreateFromH264ParameterSets(otherSets, sizes, 2, 4, &other), kNoError);

    // Gives back every status the handler received and whether any call carried an image. The
    // image flag is only ever raised, so a later call without an image cannot hide an earlier one.
    const auto decode = [](DecompressionSession& session, const Bytes& sample) {
        std::vector<OsStatus> statuses;
        bool image = false;
        EXPECT_EQ(session.DecodeFrame(
                      sample.data(), sample.size(), 0,
                      [&](OsStatus status, uint32_t, const std::shared_ptr<PixelBuffer>& decoded, int64_t, int64_t) {
                          statuses.push_back(status);
                          image = image || decoded != nullptr;
                      }),
                  kNoError);
        return std::make_pair(statuses, image);
    };
    // A copy, so units[2] stays whole. The first third is kept, which leaves the type byte in
    // place, and the size does not change, so the length prefix is still right and the failure
    // comes from the slice data.
    Bytes broken = units[2];
    for (size_t index = broken.size() / 3; index < broken.size(); ++index) {
        // The cast keeps the low byte, so the values count down and wrap: index 255 gives 0, and
        // index 300 gives 211. Two zero bytes never stand side by side in the overwritten part, so
        // it holds no start code.
        broken[index] = static_cast<uint8_t>(0xff - index);
    }
    // The failing session always uses the first description. The next one uses the same, then the
    // other, then the same again, so the last round also follows a session of the other format.
    for (const auto& next : {description, other, description}) {
        std::shared_ptr<DecompressionSession> failing;
        ASSERT_EQ(DecompressionSession::Create(description, kPixelFormatNv12VideoRange, &failing), kNoError);
        const auto failed = decode(*failing, LengthPrefixed({&broken}));
        // Only the missing image is checked; the test does not depend on which status a broken
        // picture gives.
        EXPECT_FALSE(failed.second);
        // The failed session must end before the next is created, as that order is what the test
        // is about.
        failing->Invalidate();

        std::shared_ptr<DecompressionSession> session;
        ASSERT_EQ(DecompressionSession::Create(next, kPixelFormatNv12VideoRange, &session), kNoError);
        // units[3] is the second picture's only slice. It is a key frame, so it needs nothing from
        // the broken first picture.
        const auto decoded = decode(*session, LengthPrefixed({&units[3]}));
        EXPECT_EQ(decoded.first, std::vector<OsStatus>{kNoError});
        EXPECT_TRUE(decoded.second);
        session->Invalidate();
    }
}

// A decoder left holding part of a picture is not handed to the next session: that session's key
// frame must decode.
TEST(DecompressionSessionTest, ADecoderLeftWithPartOfAPictureIsNotReused) {
    PlatformFaults::Reset();
    const auto units = IdrPictures(3, 2);
    // Two parameter sets and 3 * 2 slices make 8. The first picture is units 2 and 3, the second 4
    // and 5, the third 6 and 7.
    ASSERT_EQ(units.size(), 8u) << "SPS, PPS, then two slices per picture";
    const uint8_t* sets[] = {units[0].data(), units[1].data()};
    const size_t sizes[] = {units[0].size(), units[1].size()};
    std::shared_ptr<const VideoFormatDescription> description;
    ASSERT_EQ(VideoFormatDescription::CreateFromH264ParameterSets(sets, sizes, 2, 4, &description), kNoError);

    // The defaults look like success when the handler never runs, so calls has to be checked along
    // with status.
    struct Outcome {
        OsStatus status = kNoError;
        bool image = false;
        int calls = 0;
    };
    const auto decode = [](DecompressionSession& session, const Bytes& sample) {
        Outcome outcome;
        EXPECT_EQ(session.DecodeFrame(
                      sample.data(), sample.size(), 0,
                      [&](OsStatus status, uint32_t, const std::shared_ptr<PixelBuffer>& decoded, int64_t, int64_t) {
                          outcome.status = status;
                          outcome.image = decoded != nullptr;
                          ++outcome.calls;
                      }),
                  kNoError);
        return outcome;
    };
    std::shared_ptr<DecompressionSession> first;
    ASSERT_EQ(DecompressionSession::Create(description, kPixelFormatNv12VideoRange, &first), kNoError);
    // Both slices go into one sample, each with its own length, because a call takes a whole
    // picture.
    const auto whole = decode(*first, LengthPrefixed({&units[2], &units[3]}));
    EXPECT_TRUE(whole.image);
    // The second picture's first slice is lost.
    const auto cut = decode(*first, LengthPrefixed({&units[5]}));
    EXPECT_FALSE(cut.image);
    first->Invalidate();

    std::shared_ptr<DecompressionSession> second;
    ASSERT_EQ(DecompressionSession::Create(description, kPixelFormatNv12VideoRange, &second), kNoError);
    // A complete key frame from the third picture. Anything left over from the cut picture could
    // show up here as an error, a missing image or a second handler call.
    const auto next = decode(*second, LengthPrefixed({&units[6], &units[7]}));
    EXPECT_EQ(next.calls, 1);
    EXPECT_EQ(next.status, kNoError);
    EXPECT_TRUE(next.image);
    second->Invalidate();
}

// A profile that allows reordering makes the decoder hold each picture back, though the stream has no B
// pictures. A session rebuilt at every key frame, as its client does, must still give every picture with
// its own sample, so that none waits in a decoder about to be dropped: the one before each key frame
// equals libavcodec's picture there, not the key frame's.
TEST(DecompressionSessionTest, EachPictureOfAReorderingProfileComesWithItsOwnSample) {
    PlatformFaults::Reset();
    // With a key frame every 4 pictures, 12 pictures give key frames at 0, 4 and 8, so there are
    // two changes from one group to the next.
    constexpr int kFrames = 12;
    // One byte per pixel: 64 * 48 is 3072. The two chroma planes of a 4:2:0 picture add half as
    // much, making 4608 bytes per picture.
    constexpr size_t kLuma = 64 * 48;
    for (const char* profile : {"main", "high"}) {
        SCOPED_TRACE(profile);
        // Used twice: once to encode the test pattern, and once to decode that stream, passed in
        // as input and read through "-i -".
        const auto ffmpeg = [](const std::vector<std::string>& arguments, const std::string& input) {
            std::vector<std::string> all{"ffmpeg", "-hide_banner", "-loglevel", "error"};
            all.insert(all.end(), arguments.begin(), arguments.end());
            const auto result = tavrin::test::ExternalProcess::Run(all, input);
            EXPECT_EQ(result.exitCode, 0) << result.errors;
            return result.output;
        };
        // "-bf 0" rules out B pictures, so decoding order is display order and results can be
        // compared by index. "-sc_threshold 0" stops the encoder from adding key frames at scene
        // changes.
        const std::string stream = ffmpeg({"-f",
                                           "lavfi",
                                           "-i",
                                           "testsrc2=size=64x48:rate=25",
                                           "-frames:v",
                                           std::to_string(kFrames),
                                           "-c:v",
                                           "libx264",
                                           "-profile:v",
                                           profile,
                                           "-bf",
                                           "0",
                                           "-g",
                                           "4",
                                           "-sc_threshold",
                                           "0",
                                           "-x264-params",
                                           "aud=0",
                                           "-f",
                                           "h264",
                                           "-"},
                                          "");
        const std::string reference =
            ffmpeg({"-f", "h264", "-i", "-", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}, stream);
        // 12 * 3072 * 3 / 2 is 55296 bytes. A wrong size would shift every comparison below.
        ASSERT_EQ(reference.size(), kFrames * kLuma * 3 / 2);

        // Splits the stream as IdrPictures does but keeps every unit, since the repeated parameter
        // sets and the non-IDR slices are needed here.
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

        std::vector<std::string> pictures;
        std::vector<int> picturesPerCall;
        // Points into units, which is not changed during the loop, so the pointer stays valid
        // until the PPS that follows.
        const Bytes* sps = nullptr;
        std::shared_ptr<DecompressionSession> session;
        for (const auto& unit : units) {
            const int type = unit[0] & 0x1F;
            if (type == 7) {
                sps = &unit;
            } else if (type == 8) {
                ASSERT_NE(sps, nullptr);
                const uint8_t* sets[] = {sps->data(), unit.data()};
                const size_t sizes[] = {sps->size(), unit.size()};
                std::shared_ptr<const VideoFormatDescription> description;
                ASSERT_EQ(VideoFormatDescription::CreateFromH264ParameterSets(sets, sizes, 2, 4, &description),
                          kNoError);
                // Each PPS starts a new session, and the old one is ended first. There is none yet
                // at the first PPS.
                if (session) {
                    session->Invalidate();
                }
                ASSERT_EQ(DecompressionSession::Create(description, kPixelFormatNv12VideoRange, &session), kNoError);
            } else if (type == 1 || type == 5) {
                ASSERT_TRUE(session);
                const Bytes sample = LengthPrefixed({&unit});
                int count = 0;
                EXPECT_EQ(
                    session->DecodeFrame(
                        sample.data(), sample.size(), 0,
                        [&](OsStatus status, uint32_t, const std::shared_ptr<PixelBuffer>& image, int64_t, int64_t) {
                            // Counted before the checks, because a failed ASSERT in here leaves
                            // only the handler while the test goes on.
                            ++count;
                            ASSERT_EQ(status, kNoError);
                            ASSERT_TRUE(image);
                            // The plane address can be read only while the image is locked, so the
                            // lock comes before the copy and the unlock after it.
                            ASSERT_EQ(image->LockBaseAddress(kPixelBufferLockReadOnly), kNoError);
                            std::string luma;
                            // Rows are copied one at a time because a row in memory may be longer
                            // than the 64 visible bytes. With 80 bytes per row, row 2 would start
                            // at 160 in the image but at 128 in the copy.
                            for (size_t row = 0; row < 48; ++row) {
                                luma.append(reinterpret_cast<const char*>(image->GetBaseAddressOfPlane(0) +
                                                                          row * image->GetBytesPerRowOfPlane(0)),
                                            64);
                            }
                            image->UnlockBaseAddress(kPixelBufferLockReadOnly);
                            pictures.push_back(std::move(luma));
                        }),
                    kNoError);
                picturesPerCall.push_back(count);
            }
        }
        session->Invalidate();
        // Every one of the 12 calls must give exactly one picture. A picture held back would show
        // as a 0, even if a later call made up the total.
        EXPECT_EQ(picturesPerCall, std::vector<int>(kFrames, 1));
        ASSERT_EQ(pictures.size(), static_cast<size_t>(kFrames));
        for (size_t index = 0; index < pictures.size(); ++index) {
            // Compares luma only. Picture 2 starts at 2 * 4608 = 9216 in the reference, and the
            // first 3072 bytes from there are its luma plane. EXPECT_TRUE on the comparison keeps
            // a failure from printing thousands of raw bytes.
            EXPECT_TRUE(pictures[index] == reference.substr(index * kLuma * 3 / 2, kLuma)) << "picture " << index;
        }
    }
}

}  // namespace
}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
