#include "Platform/Apple/BlockBuffer.h"
#include "Platform/Apple/CompressionSession.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformFaults.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Platform/Apple/VideoFormatDescription.h"

#include "CommonTest/ExternalProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {
namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr size_t kFrameSize = kWidth * kHeight * 3 / 2;

// A moving diagonal gradient with a strobing square, as packed NV12.
std::string SourceFrame(int index) {
    std::string frame(kFrameSize, '\0');
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool square = (index % 2 == 0) && x >= 100 && x < 164 && y >= 80 && y < 144;
            frame[y * kWidth + x] = static_cast<char>(square ? 235 : 16 + (x + y + 4 * index) % 200);
        }
    }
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
    const std::string startCode("\0\0\0\1", 4);
    if (!sample.IsNotSync()) {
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
        const size_t length =
            (size_t{record[0]} << 24) | (size_t{record[1]} << 16) | (size_t{record[2]} << 8) | record[3];
        EXPECT_LE(length + 4, available);
        stream += startCode + std::string(reinterpret_cast<const char*>(record + 4), length);
        offset += length + 4;
    }
    return stream;
}

double Psnr(const std::string& a, const std::string& b) {
    double squared = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]);
        squared += d * d;
    }
    return 10 * std::log10(255.0 * 255.0 / (squared / static_cast<double>(a.size())));
}

TEST(CompressionSessionTest, EncodesPicturesThatFfmpegDecodes) {
    std::unique_ptr<CompressionSession> session;
    ASSERT_EQ(CompressionSession::Create(kWidth, kHeight, &session), kNoError);
    ASSERT_EQ(session->SetExpectedFrameRate(30), kNoError);
    ASSERT_EQ(session->SetAverageBitRate(2000000), kNoError);

    constexpr int kFrames = 12;
    std::string stream;
    std::string source;
    std::vector<bool> sync;
    for (int index = 0; index < kFrames; ++index) {
        PixelBuffer picture(kWidth, kHeight);
        const auto frame = SourceFrame(index);
        Fill(picture, frame);
        source += frame;
        int calls = 0;
        const auto status =
            session->EncodeFrame(picture, index * 33333, index == 6, [&](OsStatus result, const SampleBuffer* sample) {
                ++calls;
                ASSERT_EQ(result, kNoError);
                ASSERT_NE(sample, nullptr);
                ASSERT_NE(sample->GetFormatDescription(), nullptr);
                sync.push_back(!sample->IsNotSync());
                stream += AnnexB(*sample);
            });
        ASSERT_EQ(status, kNoError);
        ASSERT_EQ(calls, 1);
    }
    std::vector<bool> expected(kFrames, false);
    expected[0] = expected[6] = true;
    EXPECT_EQ(sync, expected);

    const auto decoded = test::ExternalProcess::Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "h264", "-i",
                                                     "-", "-f", "rawvideo", "-pix_fmt", "nv12", "-"},
                                                    stream);
    ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
    ASSERT_EQ(decoded.output.size(), source.size());
    const double psnr = Psnr(decoded.output, source);
    std::cout << "PSNR " << psnr << " dB over " << kFrames << " frames, " << stream.size() << " bytes\n";
    EXPECT_GT(psnr, 35.0);

    const auto probed =
        test::ExternalProcess::Run({"ffprobe", "-v", "error", "-f", "h264", "-select_streams", "v", "-show_entries",
                                    "stream=profile,width,height", "-of", "csv=p=0", "-"},
                                   stream);
    EXPECT_EQ(probed.output, "Constrained Baseline,320,240\n") << probed.errors;
}

TEST(CompressionSessionTest, RefusesWorkWhenFaultedOrInvalidated) {
    PlatformFaults::sessionCreateStatus = kSessionParameterError;
    std::unique_ptr<CompressionSession> session;
    EXPECT_EQ(CompressionSession::Create(kWidth, kHeight, &session), kSessionParameterError);
    PlatformFaults::Reset();
    ASSERT_EQ(CompressionSession::Create(kWidth, kHeight, &session), kNoError);

    PixelBuffer picture(kWidth, kHeight);
    Fill(picture, SourceFrame(0));
    PlatformFaults::pictureStatus = kVideoDecoderBadDataError;
    OsStatus handed = kNoError;
    const SampleBuffer placeholder(nullptr, nullptr);
    const SampleBuffer* handedSample = &placeholder;
    EXPECT_EQ(session->EncodeFrame(picture, 0, false,
                                   [&](OsStatus status, const SampleBuffer* sample) {
                                       handed = status;
                                       handedSample = sample;
                                   }),
              kNoError);
    PlatformFaults::Reset();
    EXPECT_EQ(handed, kVideoDecoderBadDataError);
    EXPECT_EQ(handedSample, nullptr);

    PixelBuffer small(kWidth / 2, kHeight);
    EXPECT_EQ(session->EncodeFrame(small, 0, false, [](OsStatus, const SampleBuffer*) { FAIL(); }),
              kSessionParameterError);
    session->Invalidate();
    EXPECT_EQ(session->EncodeFrame(picture, 0, false, [](OsStatus, const SampleBuffer*) { FAIL(); }),
              kInvalidSessionError);
    EXPECT_EQ(session->SetAverageBitRate(100000), kInvalidSessionError);
}

}  // namespace
}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
