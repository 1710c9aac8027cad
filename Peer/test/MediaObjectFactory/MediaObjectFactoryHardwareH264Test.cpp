/*
 * Sends generated raw pictures through the H.264 encoder chain, collects the packets, feeds them
 * to the decoder chain and compares the result with the source. RunThrough drives both chains by
 * recursion from filter to filter. The encoder delivers from another thread, so its results are
 * guarded by a mutex and awaited; the decoder's results are read as soon as the last packet has
 * been fed in.
 */
#include "MediaObjectFactoryFixture.h"

#include "CommonTest/ExternalProcess.h"

#include "Common/Memory/Buffer.h"

#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/DecoderOptions.h"
#include "Media/Video/EncoderOptions.h"
#include "Media/Video/VideoStreamInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace peer {
namespace test {
namespace {

using media::video::CodecFiltersFactory;
using pipeline::MediaProtocol;
using pipeline::Payload;
using Output = std::function<void(const std::shared_ptr<Payload>&)>;

// Runs a payload through the filters from the given one on; every sink holds what it needs, so that
// output may come after the call, from another thread.
void RunThrough(const std::shared_ptr<const CodecFiltersFactory::Filters>& filters, size_t index,
                const std::shared_ptr<Payload>& payload, const std::shared_ptr<const Output>& out) {
    // Past the last filter the payload goes to the final sink; an empty chain therefore passes its
    // input straight through.
    if (index == filters->size()) {
        (*out)(payload);
        return;
    }
    (*filters)[index]->ApplyFilter(payload, [filters, index, out](const std::shared_ptr<Payload>& next) {
        // Runs once per payload the filter emits, so one input may reach the final sink several
        // times or not at all.
        RunThrough(filters, index + 1, next, out);
    });
}

// Returns what ffmpeg wrote to standard output, which may be binary. A failed run is only
// recorded, because a fatal assertion cannot be used in a function that returns a value; callers
// have to check the result themselves.
std::string Ffmpeg(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"ffmpeg", "-hide_banner", "-loglevel", "error"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const auto result = tavrin::test::ExternalProcess::Run(all);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

using MediaObjectFactoryHardwareH264Test = MediaObjectFactoryFixture;

// The default H.264 chains (encoder type unset, decoding mode Automatic) run over the platform codec:
// the encoder hands its output over from its own thread, and the decoder gives back the pictures.
TEST_F(MediaObjectFactoryHardwareH264Test, TheDefaultH264ChainsEncodeAndDecodeOverThePlatformCodec) {
    constexpr size_t kWidth = 320;
    constexpr size_t kHeight = 240;
    constexpr size_t kFrames = 10;
    // I420 holds a full-size luma plane and two chroma planes of a quarter each: 320 * 240 * 3 / 2
    // = 115200 bytes.
    constexpr size_t kFrameSize = kWidth * kHeight * 3 / 2;
    // Raw video has no headers, so frame n starts at byte n * 115200. The size in the filter text
    // must match kWidth and kHeight.
    const std::string source = Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30", "-frames:v",
                                       std::to_string(kFrames), "-pix_fmt", "yuv420p", "-f", "rawvideo", "-"});
    ASSERT_EQ(source.size(), kFrames * kFrameSize);

    const auto factory = Build();
    const auto& codecs = factory->codecFiltersFactory_;
    media::video::EncoderOptions options;
    options.bitRate = system::BitsPerSecond(1500000);
    // Guards the premise of the test: with another default, the chain built below would no longer
    // be the one for an unset type.
    ASSERT_EQ(options.encoderType, media::video::EncoderType::none);
    auto sending = std::make_shared<const CodecFiltersFactory::Filters>(codecs->CreateVideoEncoderFilters(
        nullptr, MediaProtocol::kI420, MediaProtocol::kH264, pipeline::PayloadIdentifier(7), options,
        media::video::VideoStreamInfo{90000}));

    // Guards encoded and otherThread while the encoder's thread may be writing them.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::shared_ptr<Payload>> encoded;
    // Starts true and turns false for good once a video payload arrives on the test thread.
    bool otherThread = true;
    const auto testThread = std::this_thread::get_id();
    const auto collect = std::make_shared<const Output>([&](const std::shared_ptr<Payload>& payload) {
        std::lock_guard<std::mutex> guard(mutex);
        if (payload->GetMediaType() == pipeline::MediaType::kVideo) {
            otherThread = otherThread && std::this_thread::get_id() != testThread;
            encoded.push_back(payload);
            arrived.notify_all();
        }
    });
    for (size_t index = 0; index < kFrames; ++index) {
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = {kWidth, kHeight};
        info.storageDimensions = {kWidth, kHeight};
        const std::string bytes = source.substr(index * kFrameSize, kFrameSize);
        auto buffer = common_->bufferFactory_->CreateBuffer(bytes.size(), bytes.size());
        std::memcpy(buffer->GetDirectPointer()->GetPointer(), bytes.data(), bytes.size());
        const auto frame = pipeline::PayloadBuilder()
                               .WithMediaType(pipeline::MediaType::kVideo)
                               .WithMediaProtocol(MediaProtocol::kI420)
                               .WithSequenceNumber(index)
                               .WithTimeStamp(std::chrono::microseconds(1000000 + 33333 * int64_t(index)))
                               .WithDuration(std::chrono::microseconds(33333))
                               .WithPayloadIdentifier(pipeline::PayloadIdentifier(7))
                               .WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
                               .WithPayloadInfo(pipeline::PayloadInfo(info))
                               .BuildPayload();
        RunThrough(sending, 0, frame, collect);
    }
    // A frame may be spread over several payloads of which only the last is marked, so marks are
    // counted, not payloads. The caller must hold the mutex.
    const auto pictures = [&] {
        size_t count = 0;
        for (const auto& payload : encoded) {
            count += payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame ? 1 : 0;
        }
        return count;
    };
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before the first wait, so packets that arrived during the loop
        // above count too.
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(30), [&] { return pictures() == kFrames; }));
        EXPECT_TRUE(otherThread);
    }
    // Drops the test's own reference to the encoding chain before encoded is read below without
    // the lock.
    sending.reset();

    const auto receiving = std::make_shared<const CodecFiltersFactory::Filters>(codecs->CreateDecoderPipelineFilters(
        MediaProtocol::kH264, {MediaProtocol::kI420}, media::video::DecoderOptions{}));
    std::vector<std::shared_ptr<Payload>> decoded;
    // Takes no lock, and decoded is counted right after the loop, so the decoder chain has to
    // deliver before RunThrough returns.
    const auto keep = std::make_shared<const Output>([&decoded](const std::shared_ptr<Payload>& payload) {
        if (payload->GetMediaType() == pipeline::MediaType::kVideo) {
            decoded.push_back(payload);
        }
    });
    // Packets go in as they arrived, since H.264 pictures may refer to earlier ones.
    for (const auto& payload : encoded) {
        RunThrough(receiving, 0, payload, keep);
    }
    ASSERT_EQ(decoded.size(), kFrames);
    for (size_t index = 0; index < kFrames; ++index) {
        const auto& picture = decoded[index];
        EXPECT_EQ(picture->GetMediaProtocol(), MediaProtocol::kI420);
        // Fatal, because the loop below reads kFrameSize bytes from the picture.
        ASSERT_EQ(picture->GetMediaData()->GetSize(), kFrameSize);
        const auto* bytes = picture->GetMediaData()->GetDirectPointer()->GetPointer();
        double squared = 0;
        for (size_t i = 0; i < kFrameSize; ++i) {
            // The cast matters where char is signed: a source byte of 200 would otherwise read as
            // -56 and differ from an equal decoded byte by 256.
            const double d = double(bytes[i]) - double(uint8_t(source[index * kFrameSize + i]));
            squared += d * d;
        }
        // Peak signal-to-noise ratio over luma and chroma together. The 30 dB limit below
        // corresponds to a mean squared error of about 65; identical pictures divide by zero,
        // which gives infinity and passes.
        const double psnr = 10 * std::log10(255.0 * 255.0 / (squared / kFrameSize));
        EXPECT_GT(psnr, 30.0) << "frame " << index;
    }
}

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
