#include "MediaSessionFixture.h"
#include "PictureMatching.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ScratchDirectory.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Publisher.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"
#include "Sdk/Kovra/UserMediaStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using tavrin::test::ExternalProcess;

constexpr const char* kPython = "/usr/bin/python3";
constexpr uint32_t kI420PixelFormat = 0x79343230;  // 'y420'
constexpr size_t kFrames = 60;
// The pictures among which the first frame aiortc decodes is looked for: the first 20 s at 15 frames/s.
constexpr size_t kSearchedFrames = 300;
constexpr double kMinimumPsnr = 30;
// The synthetic camera's frame duration in ticks of the 90 kHz video RTP clock.
constexpr double kRtpFrameDuration = 90000.0 / 15;
// Of the frames whose packets reach aiortc from the first one decoded on, the part aiortc must decode.
constexpr size_t kDecodedPercent = 95;
// Of the frames aiortc sends from the first one rendered on, the part that must render: with every test of
// the suite running at once, the subscriber's bounded queues leave out a few frames.
constexpr size_t kRenderedPercent = 90;
// Of the frames rendered, the part that may fall short of the PSNR as they were decoded across a gap.
constexpr size_t kDegradedPercent = 5;
// aiortc's video frame duration: 30 frames/s.
constexpr double kAiortcFrameMicroseconds = 1e6 / 30;

bool HasAiortc() {
    return ExternalProcess::Run({kPython, "-c", "import aiortc"}).exitCode == 0;
}

// The first line of the output that starts with the prefix, without it; empty when there is none.
std::string After(const std::string& output, const std::string& prefix) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0) {
            return line.substr(prefix.size());
        }
    }
    return "";
}

// A decoded frame aiortc handed back: its RTP time stamp and its picture.
struct DecodedFrame {
    int64_t timeStamp = 0;
    I420Picture picture;
};

// The frames of a YUV4MPEG2 file in 4:2:0 whose FRAME lines carry "Xpts=<RTP time stamp>".
bool ReadY4m(const std::string& path, size_t* width, size_t* height, std::vector<DecodedFrame>* frames) {
    std::ifstream file(path, std::ios::binary);
    std::string header;
    if (!std::getline(file, header) || header.rfind("YUV4MPEG2 ", 0) != 0) {
        return false;
    }
    std::istringstream fields(header);
    for (std::string field; fields >> field;) {
        if (field[0] == 'W') {
            *width = std::stoul(field.substr(1));
        } else if (field[0] == 'H') {
            *height = std::stoul(field.substr(1));
        }
    }
    const size_t size = *width * *height * 3 / 2;
    for (std::string line; std::getline(file, line);) {
        const auto pts = line.find(" Xpts=");
        if (line.rfind("FRAME", 0) != 0 || pts == std::string::npos || size == 0) {
            return false;
        }
        DecodedFrame frame;
        frame.timeStamp = std::stoll(line.substr(pts + 6));
        frame.picture.resize(size);
        if (!file.read(&frame.picture[0], static_cast<std::streamsize>(size))) {
            return false;
        }
        frames->push_back(std::move(frame));
    }
    return true;
}

// The numbers missing between the first and the last, as text.
template <typename T>
std::string Missing(const std::vector<T>& numbers) {
    std::string missing;
    for (size_t index = 1; index < numbers.size(); ++index) {
        for (T n = numbers[index - 1] + 1; n < numbers[index]; ++n) {
            missing += " " + std::to_string(n);
        }
    }
    return missing.empty() ? " none" : missing;
}

// Each frame's number and PSNR, as text.
template <typename T>
std::string Trail(const std::vector<T>& numbers, const std::vector<double>& psnrs) {
    std::ostringstream trail;
    for (size_t index = 0; index < numbers.size(); ++index) {
        trail << " " << numbers[index] << ":" << std::lround(psnrs[index]);
    }
    return trail.str();
}

// Sessions of the SDK with python3-aiortc at the other end of the backend program's legs.
class KovraServerAiortcTest : public MediaSessionFixture {
protected:
    // The script's arguments up to those of its mode: the backend program's WebSocket, authority and
    // application.
    std::vector<std::string> Peer(const std::string& mode) {
        // The program serves its WebSocket at /ws of its base URI.
        std::string webSocket = media_.baseUri + "/ws";
        webSocket.replace(0, webSocket.find("://"), "wss");
        return {kPython,
                TAVRIN_TEST_BACKEND_SCRIPTS "/aiortc_peer.py",
                mode,
                webSocket,
                media_.caBundle,
                TAVRIN_BACKEND_PROTO_DIR,
                scratch_.GetPath(),
                media_.applicationId,
                media_.secret};
    }

    tavrin::test::ScratchDirectory scratch_{"aiortc-peer"};
};

// The synthetic camera a session publishes reaches python3-aiortc through the backend's legs: aiortc
// decodes it and hands its frames back, and each is the source's picture at its time stamp.
TEST_F(KovraServerAiortcTest, AiortcDecodesTheSyntheticCameraASessionPublishes) {
    if (!HasAiortc()) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("python3-aiortc is not installed for /usr/bin/python3");
    }
    ASSERT_TRUE(StartMediaBackend()) << "the backend program did not start";
    std::string publishingId;
    const auto publishing = StartedMediaSession(&publishingId);
    const auto camera = Capture(publishing, SyntheticCapture(false, true));
    ASSERT_TRUE(camera);
    const auto publisher = PublishCapture(publishing, publishingId, camera);
    ASSERT_TRUE(publisher);

    const std::string decoded = scratch_.GetPath() + "/decoded.y4m";
    auto arguments = Peer("subscribe");
    arguments.insert(arguments.end(), {publisher->GetStreamId(), std::to_string(kFrames), decoded});
    ExternalProcess peer(arguments);
    int exitCode = -1;
    EXPECT_TRUE(PumpMainQueueUntil(
        [&] {
            exitCode = peer.Wait(std::chrono::milliseconds(0));
            return exitCode != -1;
        },
        std::chrono::seconds(90)));
    const auto output = peer.ReadOutput();
    EXPECT_EQ(exitCode, 0) << output;
    publisher->Stop("done");
    EXPECT_TRUE(PumpMainQueueUntil([&] { return publisher->HasEnded(); }));
    EXPECT_EQ(After(output, "DOWNLOAD_STATE "), "connected") << output;
    // The publisher answered the backend's offer, which leads with VP8, with VP8.
    EXPECT_NE(After(output, "FRAMES ").find(" codec=VP8"), std::string::npos) << output;

    size_t width = 0;
    size_t height = 0;
    std::vector<DecodedFrame> frames;
    ASSERT_TRUE(ReadY4m(decoded, &width, &height, &frames)) << output;
    ASSERT_GE(frames.size(), 2U) << output;
    // Source frame n carries the RTP time stamp T0 + n * duration, at the synthetic camera's 15 frames/s
    // (the steps between frames received are multiples of it, as the sender may leave frames out): the
    // first frame decoded, found by its picture, anchors the others.
    StrobePictures strobe(width, height);
    const size_t first = strobe.Find(frames.front().picture, kSearchedFrames);
    std::vector<size_t> numbers;
    std::vector<double> psnrs;
    for (const auto& frame : frames) {
        const auto n =
            first + static_cast<size_t>(std::llround(static_cast<double>(frame.timeStamp - frames.front().timeStamp) /
                                                     kRtpFrameDuration));
        const double psnr = Psnr(frame.picture, strobe.Frame(n));
        EXPECT_GE(psnr, kMinimumPsnr) << "frame " << n;
        EXPECT_TRUE(numbers.empty() || n > numbers.back()) << "frame " << n << " after " << numbers.back();
        numbers.push_back(n);
        psnrs.push_back(psnr);
    }
    // On a loaded machine the publishing side leaves out a few frames before they are encoded: those
    // between the first and the last decoded whose packets arrived count as sent.
    const size_t spanned = numbers.back() - numbers.front() + 1;
    const size_t arrived = std::stoul("0" + After(output, "ARRIVED "));
    EXPECT_GE(arrived, frames.size()) << output;
    EXPECT_GE(frames.size() * 100, arrived * kDecodedPercent)
        << frames.size() << " of " << arrived << " frames decoded; missing" << Missing(numbers);
    const double mean = std::accumulate(psnrs.begin(), psnrs.end(), 0.0) / static_cast<double>(psnrs.size());
    std::cout << "aiortc decoded " << frames.size() << " of " << arrived << " frames sent, " << spanned
              << " frame numbers (" << width << "x" << height << ", " << After(output, "FRAMES ") << ", "
              << After(output, "PACKETS ") << "), first " << first << ", PSNR mean " << mean << " dB, lowest "
              << *std::min_element(psnrs.begin(), psnrs.end()) << " dB; missing" << Missing(numbers) << "\n";
    if (HasFailure()) {
        std::cout << "frames decoded (number:PSNR):" << Trail(numbers, psnrs) << "\n";
    }
    RecordProperty("FramesDecoded", std::to_string(frames.size()));
    RecordProperty("MeanPsnr", std::to_string(mean));
}

class KovraServerAiortcPublisherTest : public KovraServerAiortcTest,
                                       public ::testing::WithParamInterface<const char*> {};

// A stream python3-aiortc publishes in the codec renders in a session that subscribes to it: each frame
// the renderer hands out is the numbered source picture its cells name, numbers rising, few missing.
TEST_P(KovraServerAiortcPublisherTest, ASessionRendersTheNumberedFramesAiortcPublishes) {
    if (!HasAiortc()) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("python3-aiortc is not installed for /usr/bin/python3");
    }
    ASSERT_TRUE(StartMediaBackend()) << "the backend program did not start";
    auto arguments = Peer("publish");
    arguments.push_back(GetParam());
    ExternalProcess peer(arguments);
    std::string streamId;
    ASSERT_TRUE(PumpMainQueueUntil(
        [&] {
            streamId = After(peer.ReadOutput(), "STREAM ");
            return !streamId.empty() || peer.Wait(std::chrono::milliseconds(0)) != -1;
        },
        std::chrono::seconds(60)))
        << peer.ReadOutput();
    ASSERT_FALSE(streamId.empty()) << peer.ReadOutput();
    EXPECT_EQ(After(peer.ReadOutput(), "UPLOAD_ANSWER "), std::string("ok same=True codec=") + GetParam());

    std::string subscribingId;
    const auto subscribing = StartedMediaSession(&subscribingId);
    const auto stream = SubscribeTo(subscribing, subscribingId, streamId);
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->GetVideoTracks().size(), 1U);
    tavrin::kovra::RendererOptions devices;
    devices.useNullAudioDevice = true;
    auto renderer = stream->CreateRenderer(devices);
    ASSERT_TRUE(renderer);
    renderer->SetRenderSurfaceReadyCallback([](const std::shared_ptr<tavrin::kovra::Renderer>&, const void*) {});
    PictureRecorder rendered(kFrames);
    renderer->SetFrameReadyCallback(stream->GetVideoTracks().front(), rendered.Callback());
    ASSERT_EQ(renderer->Start(), tavrin::kovra::RendererStartStatus::Ok);
    EXPECT_TRUE(PumpMainQueueUntil([&] { return rendered.Count() >= kFrames; }, std::chrono::seconds(30)))
        << rendered.Count() << " frames rendered";
    renderer->Stop();
    renderer.reset();
    stream->Stop("done");

    peer.CloseInput();
    int exitCode = -1;
    EXPECT_TRUE(PumpMainQueueUntil(
        [&] {
            exitCode = peer.Wait(std::chrono::milliseconds(0));
            return exitCode != -1;
        },
        std::chrono::seconds(30)));
    const auto output = peer.ReadOutput();
    EXPECT_EQ(exitCode, 0) << output;
    // The subscriber joined a running stream: its key-frame request reached aiortc.
    std::istringstream sent(After(output, "SENT "));
    size_t framesSent = 0;
    std::string word;
    size_t keyFrameRequests = 0;
    size_t retransmissions = 0;
    sent >> framesSent >> word >> keyFrameRequests >> word >> retransmissions;
    EXPECT_GE(keyFrameRequests, 1U) << output;

    const auto pictures = rendered.Pictures();
    ASSERT_FALSE(pictures.empty()) << "no frame rendered\n" << output;
    const auto& first = pictures.front();
    ASSERT_EQ(first.pixelFormat, kI420PixelFormat);
    // aiortc stamps frame n with n / 30 s: the first frame rendered (after a key frame, so whole) names its
    // number in its cells, and the others' numbers follow from their presentation times.
    const NumberedPictures numbered(first.width, first.height);
    const auto firstNumber = static_cast<int64_t>(numbered.ReadNumber(first.bytes));
    std::vector<uint32_t> numbers;
    std::vector<double> psnrs;
    size_t degraded = 0;
    bool recovering = false;
    for (const auto& picture : pictures) {
        ASSERT_EQ(picture.width, first.width);
        ASSERT_EQ(picture.height, first.height);
        const double elapsed =
            static_cast<double>(picture.presentationTimeMicroseconds - first.presentationTimeMicroseconds);
        const auto number = static_cast<uint32_t>(firstNumber + std::llround(elapsed / kAiortcFrameMicroseconds));
        const double psnr = numbered.Psnr(picture.bytes, number);
        EXPECT_TRUE(numbers.empty() || number > numbers.back()) << "frame " << number << " after " << numbers.back();
        // A frame left out ahead of the decoder (a full queue on a loaded machine) leaves the next ones without
        // their reference until a key frame: the decoder decodes them anyway, and those may differ.
        recovering = (recovering || (!numbers.empty() && number > numbers.back() + 1)) && psnr < kMinimumPsnr;
        if (recovering) {
            ++degraded;
        } else {
            EXPECT_GE(psnr, kMinimumPsnr) << "frame " << number;
            EXPECT_EQ(numbered.ReadNumber(picture.bytes), number) << "the cells of frame " << number;
        }
        numbers.push_back(number);
        psnrs.push_back(psnr);
    }
    EXPECT_LE(degraded * 100, pictures.size() * kDegradedPercent) << degraded << " frames decoded across a gap";
    const size_t span = numbers.back() - numbers.front() + 1;
    EXPECT_GE(pictures.size() * 100, span * kRenderedPercent)
        << pictures.size() << " of " << span << " frames rendered; missing" << Missing(numbers);
    const double mean = std::accumulate(psnrs.begin(), psnrs.end(), 0.0) / static_cast<double>(psnrs.size());
    std::cout << GetParam() << " from aiortc: " << pictures.size() << " of " << span << " frames rendered ("
              << first.width << "x" << first.height << "), first " << numbers.front() << " of " << framesSent
              << " sent, PSNR mean " << mean << " dB, lowest " << *std::min_element(psnrs.begin(), psnrs.end())
              << " dB, " << degraded << " decoded across a gap below " << kMinimumPsnr << " dB, " << keyFrameRequests
              << " key-frame requests, " << retransmissions << " packets sent again; missing" << Missing(numbers)
              << "\n";
    if (HasFailure()) {
        std::cout << "frames rendered (number:PSNR):" << Trail(numbers, psnrs) << "\nat (ms):";
        for (const auto& picture : pictures) {
            std::cout << " " << (picture.presentationTimeMicroseconds - first.presentationTimeMicroseconds) / 1000;
        }
        std::cout << "\n";
    }
    RecordProperty("FramesRendered", std::to_string(pictures.size()));
    RecordProperty("MeanPsnr", std::to_string(mean));
}

INSTANTIATE_TEST_SUITE_P(Codecs, KovraServerAiortcPublisherTest, ::testing::Values("VP8", "H264"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
