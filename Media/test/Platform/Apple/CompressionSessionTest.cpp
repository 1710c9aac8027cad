/*
 * Encodes synthetic NV12 pictures with a CompressionSession and checks the H.264 that comes back,
 * the statuses of its calls and its behaviour under injected faults. SourceFrame makes a picture,
 * Fill copies it into a PixelBuffer, and EncodeAll submits the pictures and gathers the samples,
 * which AnnexB turns into a byte stream that ffmpeg can decode for Psnr to compare. Samples arrive
 * on the session's output thread, so results may be read only after CompleteFrames or a future has
 * synchronised with it. PlatformFaults is static state, and a test that sets a fault must reset
 * it.
 */
#include "Platform/Apple/BlockBuffer.h"
#include "Platform/Apple/CompressionSession.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformFaults.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Platform/Apple/VideoFormatDescription.h"

#include "CommonTest/ExternalProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {
namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
// NV12 takes one luma byte per pixel and half as many chroma bytes: 76800 + 38400 = 115200 for
// 320x240.
constexpr size_t kFrameSize = kWidth * kHeight * 3 / 2;

// A moving diagonal gradient with a strobing square, as packed NV12.
std::string SourceFrame(int index) {
    std::string frame(kFrameSize, '\0');
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The 64x64 square shows on even frames only, so there is a sharp change from each
            // frame to the next besides the slow drift of the gradient.
            const bool square = (index % 2 == 0) && x >= 100 && x < 164 && y >= 80 && y < 144;
            // The gradient stays within 16 to 215 and moves by four levels a frame, while the
            // square is 235.
            frame[y * kWidth + x] = static_cast<char>(square ? 235 : 16 + (x + y + 4 * index) % 200);
        }
    }
    // The chroma plane follows the luma: 120 rows of 160 byte pairs, so a row is again kWidth
    // bytes long. Both values stay within 64 to 191.
    for (int y = 0; y < kHeight / 2; ++y) {
        for (int x = 0; x < kWidth / 2; ++x) {
            frame[kWidth * kHeight + y * kWidth + 2 * x] = static_cast<char>(64 + (x + index) % 128);
            frame[kWidth * kHeight + y * kWidth + 2 * x + 1] = static_cast<char>(64 + (y + 2 * index) % 128);
        }
    }
    return frame;
}

void Fill(PixelBuffer& picture, const std::string& frame) {
    ASSERT_EQ(picture.LockBaseAddress(0), kNoError);
    for (size_t plane = 0; plane < 2; ++plane) {
        const size_t offset = plane == 0 ? 0 : kWidth * kHeight;
        // Rows are copied one at a time because the buffer's stride may exceed kWidth, while the
        // source frame is packed. Copying kWidth bytes suits both planes, as a chroma row holds
        // half as many samples of two bytes each.
        for (size_t row = 0; row < picture.GetHeightOfPlane(plane); ++row) {
            std::memcpy(picture.GetBaseAddressOfPlane(plane) + row * picture.GetBytesPerRowOfPlane(plane),
                        frame.data() + offset + row * kWidth, kWidth);
        }
    }
    picture.UnlockBaseAddress(0);
}

// The sample as Annex B: its parameter sets first on sync samples, then its NAL units.
std::string AnnexB(const SampleBuffer& sample) {
    std::string stream;
    // The explicit length is needed: without it the string would end at the first zero byte and be
    // empty.
    const std::string startCode("\0\0\0\1", 4);
    if (!sample.IsNotSync()) {
        // In H.264 index 0 is the sequence parameter set and index 1 the picture parameter set. A
        // decoder needs both before the first picture, and they travel in the format description
        // rather than in the sample's data.
        for (size_t index = 0; index < 2; ++index) {
            const uint8_t* set = nullptr;
            size_t size = 0;
            EXPECT_EQ(sample.GetFormatDescription()->GetH264ParameterSetAtIndex(index, &set, &size), kNoError);
            stream += startCode + std::string(reinterpret_cast<const char*>(set), size);
        }
    }
    const BlockBuffer& data = *sample.GetDataBuffer();
    size_t offset = 0;
    while (offset < data.GetDataLength()) {
        size_t available = 0;
        const uint8_t* record = nullptr;
        EXPECT_EQ(data.GetDataPointer(offset, &available, nullptr, &record), kNoError);
        // Each NAL unit is stored behind a four-byte big-endian length, which a start code
        // replaces here. The bytes 00 00 01 2C mean 300 bytes of payload, so the next record
        // begins 304 bytes further on.
        const size_t length =
            (size_t{record[0]} << 24) | (size_t{record[1]} << 16) | (size_t{record[2]} << 8) | record[3];
        // The whole record must be contiguous at this pointer, because the payload is read
        // straight from it.
        EXPECT_LE(length + 4, available);
        stream += startCode + std::string(reinterpret_cast<const char*>(record + 4), length);
        offset += length + 4;
    }
    return stream;
}

// Peak signal-to-noise ratio in decibels over all bytes, luma and chroma alike. It indexes b by
// the length of a, so callers must check that the sizes match. A mean squared error of 1 gives
// about 48.1 dB.
double Psnr(const std::string& a, const std::string& b) {
    double squared = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter where char is signed: a luma of 235 would otherwise count as -21.
        const double d = static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]);
        squared += d * d;
    }
    return 10 * std::log10(255.0 * 255.0 / (squared / static_cast<double>(a.size())));
}

// Encodes the frames one by one, each handed back on the output thread, and waits for all.
struct Encoded {
    std::string stream;
    // One entry per sample handed back, in the order of arrival, as in threads and sizes. The
    // sizes count Annex B bytes, so those of sync samples include the parameter sets.
    std::vector<bool> sync;
    std::vector<std::thread::id> threads;
    std::vector<size_t> sizes;
};

// Frames whose index is in forced are requested as key frames. The raw pictures are appended to
// source unless it is null, and beforeFrame runs ahead of each submission, which lets a test
// change settings between two frames.
Encoded EncodeAll(CompressionSession& session, int frames, const std::vector<int>& forced, std::string* source,
                  const std::function<void(int)>& beforeFrame = {}, int64_t startMicroseconds = 0) {
    Encoded encoded;
    std::mutex mutex;
    for (int index = 0; index < frames; ++index) {
        if (beforeFrame) {
            beforeFrame(index);
        }
        // A new buffer for each frame, since the session may still hold the previous one when the
        // next is filled.
        auto picture = std::make_shared<PixelBuffer>(kWidth, kHeight);
        const auto frame = SourceFrame(index);
        Fill(*picture, frame);
        if (source != nullptr) {
            *source += frame;
        }
        EncodeFrameOptions options;
        options.forceKeyFrame = true;
        const bool force = std::find(forced.begin(), forced.end(), index) != forced.end();
        uint32_t flags = 0;
        // Times count microseconds, with frames 33333 apart, or about 30 a second: frame 3 starts
        // 99999 after the start time.
        const auto status = session.EncodeFrame(picture, MakeTime(startMicroseconds + index * 33333, 1000000),
                                                MakeTime(33333, 1000000), force ? &options : nullptr, &flags,
                                                [&](OsStatus result, uint32_t, const SampleBuffer* sample) {
                                                    // The callback runs on another thread and writes to
                                                    // locals of EncodeAll, hence the lock.
                                                    std::lock_guard<std::mutex> guard(mutex);
                                                    // Recorded ahead of the assertions, which leave only
                                                    // this callback when they fail. The size of threads
                                                    // therefore counts every callback, that of sizes
                                                    // only the good samples.
                                                    encoded.threads.push_back(std::this_thread::get_id());
                                                    ASSERT_EQ(result, kNoError);
                                                    ASSERT_NE(sample, nullptr);
                                                    ASSERT_NE(sample->GetFormatDescription(), nullptr);
                                                    encoded.sync.push_back(!sample->IsNotSync());
                                                    const auto annexB = AnnexB(*sample);
                                                    encoded.sizes.push_back(annexB.size());
                                                    encoded.stream += annexB;
                                                });
        EXPECT_EQ(status, kNoError);
    }
    // Must come before the return: it waits until the pending callbacks, which hold references to
    // encoded and mutex, have run.
    EXPECT_EQ(session.CompleteFrames(kTimeInvalid), kNoError);
    return encoded;
}

TEST(CompressionSessionTest, EncodesPicturesThatFfmpegDecodesOnItsOutputThread) {
    std::unique_ptr<CompressionSession> session;
    ASSERT_EQ(CompressionSession::Create(kWidth, kHeight, &session), kNoError);
    ASSERT_EQ(session->SetProperty(CompressionProperty::kExpectedFrameRate, int32_t{30}), kNoError);
    ASSERT_EQ(session->SetProperty(CompressionProperty::kAverageBitRate, int32_t{2000000}), kNoError);

    constexpr int kFrames = 12;
    std::string source;
    const auto encoded = EncodeAll(*session, kFrames, {6}, &source);
    std::vector<bool> expected(kFrames, false);
    // Frame 0 is a sync sample because a stream has to start with one, frame 6 because it was
    // forced. No other frame may be one.
    expected[0] = expected[6] = true;
    EXPECT_EQ(encoded.sync, expected);
    ASSERT_EQ(encoded.threads.size(), size_t{kFrames});
    // Callbacks must share a single thread, and it must not be the one that submits the frames.
    for (const auto& thread : encoded.threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(thread, encoded.threads.front());
    }

    // The stream goes in through standard input and the pictures come back through standard
    // output, in the same packed NV12 layout as source, so the two can be compared byte by byte.
    const auto decoded =
        tavrin::test::ExternalProcess::Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "h264", "-i", "-",
                                            "-f", "rawvideo", "-pix_fmt", "nv12", "-"},
                                           encoded.stream);
    ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
    // Twelve pictures of 115200 bytes make 1382400. A lost or extra picture stops the test here,
    // before Psnr indexes both strings.
    ASSERT_EQ(decoded.output.size(), source.size());
    const double psnr = Psnr(decoded.output, source);
    std::cout << "PSNR " << psnr << " dB over " << kFrames << " frames, " << encoded.stream.size() << " bytes\n";
    // 35 dB corresponds to a mean squared error of about 20.6 per byte.
    EXPECT_GT(psnr, 35.0);

    const auto probed =
        tavrin::test::ExternalProcess::Run({"ffprobe", "-v", "error", "-f", "h264", "-select_streams", "v",
                                            "-show_entries", "stream=profile,width,height", "-of", "csv=p=0", "-"},
                                           encoded.stream);
    EXPECT_EQ(probed.output, "Constrained Baseline,320,240\n") << probed.errors;
}

// The encoder sets the average rate, then its limit of 120 %: a lower rate shrinks the frames, a higher
// one grows them though the average arrives above the old limit.
TEST(CompressionSessionTest, ABitRateSetWhileEncodingChangesTheFrameSizes) {
    const struct {
        const char* name;
        int32_t from;
        int32_t to;
    } cases[] = {{"lower", 3000000, 150000}, {"higher", 150000, 3000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CompressionSession> session;
        ASSERT_EQ(CompressionSession::Create(kWidth, kHeight, &session), kNoError);
        const auto setRate = [&session](int32_t rate) {
            ASSERT_EQ(session->SetProperty(CompressionProperty::kAverageBitRate, rate), kNoError);
            // The limit is a pair of bytes and seconds, while the average is in bits per second:
            // 3000000 gives 3000000 * 1.2 / 8 = 450000 bytes in one second.
            ASSERT_EQ(
                session->SetProperty(CompressionProperty::kDataRateLimits, std::vector<double>{rate * 1.2 * 0.125, 1}),
                kNoError);
        };
        setRate(c.from);
        constexpr int kFrames = 40;
        const auto encoded = EncodeAll(*session, kFrames, {}, nullptr, [&](int index) {
            if (index == kFrames / 2) {
                // Drains the first 20 frames, so that none of them is still waiting when the rate
                // changes.
                ASSERT_EQ(session->CompleteFrames(kTimeInvalid), kNoError);
                setRate(c.to);
            }
        });
        ASSERT_EQ(encoded.sizes.size(), size_t{kFrames});
        size_t before = 0;
        size_t after = 0;
        // Both sums skip the first five frames of their half, which leaves out the large opening
        // key frame and the frames right after a rate change. Each then covers 15 frames, 5 to 19
        // and 25 to 39, and can be compared directly.
        for (int index = 5; index < kFrames / 2; ++index) {
            before += encoded.sizes[index];
        }
        for (int index = kFrames / 2 + 5; index < kFrames; ++index) {
            after += encoded.sizes[index];
        }
        if (c.to < c.from) {
            // The rates differ twentyfold, but a factor of two is enough to show that the change
            // took effect.
            EXPECT_LT(after * 2, before) << before << " bytes before, " << after << " after";
        } else {
            EXPECT_LT(before * 2, after) << before << " bytes before, " << after << " after";
        }
    }
}

// OpenH264 reports refused settings and odd time stamps on standard error; the session gives it none. The
// averages rise in steps that stay under the limit set with the step before, fall and rise again, each
// with its limit of 120 % in either order, on frames whose presentation times start hours from zero.
TEST(CompressionSessionTest, RateChangesAndLateTimeStampsDrawNoEncoderComplaint) {
    // The limit for 506250 is 607500, which leaves room for 550000, whose own limit of 660000
    // leaves room for 632407. After the fall to 300000 the limit is 360000, so with the average
    // first 700000 arrives above it. With the limit first, it is the fall that puts the limit
    // below the average still in force.
    const std::vector<int32_t> rates = {506250, 550000, 632407, 300000, 700000, 720000};
    const struct {
        const char* name;
        bool limitFirst;
    } cases[] = {{"average first", false}, {"limit first", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CompressionSession> session;
        ASSERT_EQ(CompressionSession::Create(kWidth, kHeight, &session), kNoError);
        const auto setRate = [&session, &c](int32_t rate) {
            const auto average = [&] { return session->SetProperty(CompressionProperty::kAverageBitRate, rate); };
            const auto limit = [&] {
                return session->SetProperty(CompressionProperty::kDataRateLimits,
                                            std::vector<double>{rate * 1.2 * 0.125, 1});
            };
            EXPECT_EQ(c.limitFirst ? limit() : average(), kNoError);
            EXPECT_EQ(c.limitFirst ? average() : limit(), kNoError);
        };
        setRate(rates[0]);
        constexpr int kFramesPerRate = 6;
        testing::internal::CaptureStderr();
        // Six hours are 21600000000 microseconds, more than 32 bits hold, which is why the product
        // starts from an int64_t.
        const auto encoded = EncodeAll(
            *session, kFramesPerRate * static_cast<int>(rates.size()), {}, nullptr,
            [&](int index) {
                // Rates change at frames 6, 12, 18, 24 and 30, each time after the frames before
                // have been drained.
                if (index > 0 && index % kFramesPerRate == 0) {
                    ASSERT_EQ(session->CompleteFrames(kTimeInvalid), kNoError);
                    setRate(rates[static_cast<size_t>(index / kFramesPerRate)]);
                }
            },
            int64_t{6} * 3600 * 1000000);
        ASSERT_EQ(session->CompleteFrames(kTimeInvalid), kNoError);
        const std::string complaints = testing::internal::GetCapturedStderr();
        // Proves that the frames were really encoded, as a silent encoder would also pass the
        // searches below.
        EXPECT_EQ(encoded.sizes.size(), rates.size() * kFramesPerRate);
        EXPECT_EQ(complaints.find("Error:"), std::string::npos) << complaints;
        EXPECT_EQ(complaints.find("Actual input framerate"), std::string::npos) << complaints;
    }
}

TEST(CompressionSessionTest, AnswersPropertiesWithAStatus) {
    std::unique_ptr<CompressionSession> session;
    ASSERT_EQ(CompressionSession::Create(kWidth, kHeight, &session), kNoError);
    // The rows run in order on one session, so later ones meet the values set before. They cover a
    // wrong type, such as a bool for the frame rate, a value out of range and a list of the wrong
    // length, as well as settings that the session does not support.
    const struct {
        CompressionProperty key;
        PropertyValue value;
        OsStatus status;
    } cases[] = {
        {CompressionProperty::kExpectedFrameRate, int32_t{30}, kNoError},
        {CompressionProperty::kExpectedFrameRate, int32_t{0}, kSessionParameterError},
        {CompressionProperty::kExpectedFrameRate, true, kSessionParameterError},
        {CompressionProperty::kMaxKeyFrameInterval, int32_t{7200}, kNoError},
        {CompressionProperty::kPixelAspectRatio, NullValue{}, kNoError},
        {CompressionProperty::kPixelAspectRatio, PixelAspectRatio{16, 9}, kNoError},
        {CompressionProperty::kPixelAspectRatio, PixelAspectRatio{0, 9}, kSessionParameterError},
        {CompressionProperty::kAllowFrameReordering, false, kNoError},
        {CompressionProperty::kDataRateLimits, std::vector<double>{60000, 1}, kNoError},
        {CompressionProperty::kDataRateLimits, std::vector<double>{60000}, kSessionParameterError},
        {CompressionProperty::kRealTime, true, kNoError},
        {CompressionProperty::kProfileLevel, std::string(kProfileLevelH264Baseline31), kNoError},
        {CompressionProperty::kProfileLevel, std::string("H264_High_5_1"), kPropertyNotSupportedError},
        {CompressionProperty::kH264EntropyMode, std::string(kH264EntropyModeCavlc), kNoError},
        {CompressionProperty::kH264EntropyMode, std::string("CABAC"), kPropertyNotSupportedError},
        {CompressionProperty::kFieldCount, int32_t{2}, kPropertyNotSupportedError},
        {CompressionProperty::kMaxFrameDelayCount, int32_t{0}, kNoError},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(session->SetProperty(c.key, c.value), c.status) << static_cast<int>(c.key);
    }
    // The last accepted value stays.
    const auto ratio = session->CopyProperty(CompressionProperty::kPixelAspectRatio);
    ASSERT_TRUE(ratio);
    // The pointer form of boost::get yields null on another type, so this check keeps the
    // reference form below from throwing.
    ASSERT_NE(boost::get<PixelAspectRatio>(&*ratio), nullptr);
    // The 0:9 ratio was refused after 16:9 had been accepted, and must not have replaced it.
    EXPECT_EQ(boost::get<PixelAspectRatio>(*ratio).horizontalSpacing, 16);
    // No row sets the average bit rate, and a property that was never set reads as empty.
    EXPECT_FALSE(session->CopyProperty(CompressionProperty::kAverageBitRate));

    // The fault refuses one property only: kRealTime, accepted in the table, now fails, while
    // another still succeeds.
    PlatformFaults::refusedProperty = static_cast<int>(CompressionProperty::kRealTime);
    PlatformFaults::refusedPropertyStatus = kPropertyNotSupportedError;
    EXPECT_EQ(session->SetProperty(CompressionProperty::kRealTime, true), kPropertyNotSupportedError);
    EXPECT_EQ(session->SetProperty(CompressionProperty::kAllowFrameReordering, false), kNoError);
    PlatformFaults::Reset();
}

TEST(CompressionSessionTest, CompletingFromTheOutputThreadAnswersAtOnceAndInvalidatingThereEndsIt) {
    std::unique_ptr<CompressionSession> session;
    ASSERT_EQ(CompressionSession::Create(kWidth, kHeight, &session), kNoError);
    auto picture = std::make_shared<PixelBuffer>(kWidth, kHeight);
    Fill(*picture, SourceFrame(0));
    std::promise<OsStatus> completed;
    ASSERT_EQ(session->EncodeFrame(picture, MakeTime(0, 1000000), MakeTime(33333, 1000000), nullptr, nullptr,
                                   [&](OsStatus, uint32_t, const SampleBuffer*) {
                                       // Waiting here would block the very thread that has to
                                       // finish the work, so the call must return an error
                                       // instead.
                                       const OsStatus status = session->CompleteFrames(kTimeInvalid);
                                       // The session's owner lets it go from its own output thread.
                                       session.reset();
                                       // Set last, so the future becomes ready only once both the
                                       // completion call and the destruction of the session have
                                       // returned on the output thread.
                                       completed.set_value(status);
                                   }),
              kNoError);
    auto answer = completed.get_future();
    // The time limit reports a deadlock as a failed assertion here, where a plain get would block
    // for ever.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(answer.get(), kSessionParameterError);
}

TEST(CompressionSessionTest, RefusesWorkWhenFaultedOrInvalidated) {
    PlatformFaults::sessionCreateStatus = kSessionParameterError;
    std::unique_ptr<CompressionSession> session;
    // A failed creation reports the injected status, and the same call succeeds once the fault is
    // cleared.
    EXPECT_EQ(CompressionSession::Create(kWidth, kHeight, &session), kSessionParameterError);
    PlatformFaults::Reset();
    ASSERT_EQ(CompressionSession::Create(kWidth, kHeight, &session), kNoError);

    auto picture = std::make_shared<PixelBuffer>(kWidth, kHeight);
    Fill(*picture, SourceFrame(0));
    const struct {
        const char* name;
        std::function<void()> fault;
        OsStatus status;
        bool sample;
    } cases[] = {
        {"picture status", [] { PlatformFaults::pictureStatus = kVideoDecoderBadDataError; }, kVideoDecoderBadDataError,
         false},
        {"dropped frame", [] { PlatformFaults::dropEncodedFrames = true; }, kNoError, false},
        {"no fault", [] {}, kNoError, true},
    };
    for (const auto& c : cases) {
        // The fault stays set until CompleteFrames has returned, because it must still be there
        // when the picture is encoded. EncodeFrame itself returns kNoError in all three cases, and
        // the outcome shows only in the callback.
        c.fault();
        // Starts at a value other than kNoError, so a callback that never ran is not taken for a
        // success.
        OsStatus handed = -1;
        bool sample = false;
        EXPECT_EQ(session->EncodeFrame(picture, MakeTime(0, 1000000), kTimeInvalid, nullptr, nullptr,
                                       [&](OsStatus status, uint32_t, const SampleBuffer* encoded) {
                                           handed = status;
                                           sample = encoded != nullptr;
                                       }),
                  kNoError)
            << c.name;
        EXPECT_EQ(session->CompleteFrames(kTimeInvalid), kNoError);
        PlatformFaults::Reset();
        // A dropped frame is no error: its callback gets kNoError with a null sample, so callers
        // have to check the pointer as well as the status.
        EXPECT_EQ(handed, c.status) << c.name;
        EXPECT_EQ(sample, c.sample) << c.name;
    }

    // For calls that are refused at once: the status comes back from EncodeFrame, and the callback
    // must not run as well.
    const auto never = [](OsStatus, uint32_t, const SampleBuffer*) { FAIL(); };
    // Half the session's width. The mismatch is refused as a bad parameter and leaves the session
    // usable, as the next call gets as far as the injected fault.
    auto small = std::make_shared<PixelBuffer>(kWidth / 2, kHeight);
    EXPECT_EQ(session->EncodeFrame(small, kTimeInvalid, kTimeInvalid, nullptr, nullptr, never), kSessionParameterError);
    PlatformFaults::encodeCallStatus = kInvalidSessionError;
    EXPECT_EQ(session->EncodeFrame(picture, kTimeInvalid, kTimeInvalid, nullptr, nullptr, never), kInvalidSessionError);
    PlatformFaults::Reset();
    // The fault is cleared, yet the session stays invalid: once a call has answered
    // kInvalidSessionError, encoding, setting a property and completing all answer the same. These
    // checks therefore come last.
    EXPECT_EQ(session->EncodeFrame(picture, kTimeInvalid, kTimeInvalid, nullptr, nullptr, never), kInvalidSessionError);
    EXPECT_EQ(session->SetProperty(CompressionProperty::kAverageBitRate, int32_t{100000}), kInvalidSessionError);
    EXPECT_EQ(session->CompleteFrames(kTimeInvalid), kInvalidSessionError);
}

}  // namespace
}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
