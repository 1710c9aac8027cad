/*
 * Runs the video conversion strategy end to end with real encoders and checks the result with
 * outside tools. The fixture creates an origin from SDP text and subscribes to it; Convert turns
 * that subscription into a new one, and frames published on the origin come out of it as RTP
 * packets. The main test stores those packets in a file, lets GStreamer depacketize and ffmpeg
 * decode them, and compares the pictures with the ones sent. Other tests cover which inputs
 * qualify, the SDP of the new stream, and the data state reported back to the input.
 */
#include "Media/Converter/VideoStreamConversionStrategy.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Math/IntervalExponentialMovingAverageFactory.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/WaitUntil.h"
#include "Media/IPayloadProvider.h"
#include "Media/MediaCapturePipelineBuilderFactory.h"
#include "Media/MonitorFilterFactory.h"
#include "Media/MonitorFilterStateFactory.h"
#include "Media/NullPayloadToNativeFrameConverterStrategy.h"
#include "Media/PayloadPipelineObserverFactory.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/StrobeVideoPayloadProviderFactory.h"
#include "Media/Video/VideoPipelineBuilder.h"
#include "MediaTest/VideoConversionTestServices.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/MediaDurationConverter.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Protocol/Rtcp/BitRateControllerFactory.h"
#include "Protocol/Rtcp/BitRateLimitationMonitorFactory.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamDataState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace converter {
namespace {

using pipeline::MediaProtocol;
using pipeline::Payload;

// The same number goes into the input's SDP, the strobe frames and the RTP headers written to
// file, and is expected back in the sender reports.
constexpr uint32_t kSsrc = 4321;

// A buffer may consist of several segments, so they are joined in order into one string.
std::string BytesOf(const memory::IBuffer& buffer) {
    std::string bytes;
    for (const auto& segment : buffer.GetSegments()) {
        bytes.append(reinterpret_cast<const char*>(segment.data), segment.length);
    }
    return bytes;
}

// Peak signal-to-noise ratio in dB over 8-bit samples, luma and chroma together. b must be at
// least as long as a. Equal input gives infinity instead of a division by zero; a difference of 1
// in every byte gives about 48.1 dB.
double Psnr(const std::string& a, const std::string& b) {
    double squares = 0;
    for (size_t index = 0; index < a.size(); ++index) {
        // Through uint8_t first, because char may be signed: a sample of 200 would otherwise count
        // as -56.
        const double difference =
            static_cast<double>(static_cast<uint8_t>(a[index])) - static_cast<double>(static_cast<uint8_t>(b[index]));
        squares += difference * difference;
    }
    return squares == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

// The same picture with its chroma planes interleaved, U first.
std::string ToNv12(const std::string& i420, const pipeline::video::Dimensions& size) {
    // For 320x240 the luma plane has 76800 bytes and each chroma plane 19200, so U starts at 76800
    // and V at 96000. The size must be even in both directions for this layout.
    const size_t luma = size.width * size.height;
    const size_t chroma = luma / 4;
    std::string nv12 = i420.substr(0, luma);
    for (size_t index = 0; index < chroma; ++index) {
        nv12.push_back(i420[luma + index]);
        nv12.push_back(i420[luma + chroma + index]);
    }
    return nv12;
}

// RTP packets framed as RFC 4571 does (a 16-bit length before each). The RTP time stamp is the media time at
// 90 kHz, as the connection's send side stamps it.
std::string RtpStream(const std::vector<std::shared_ptr<Payload>>& packets, uint8_t payloadType) {
    std::string stream;
    for (const auto& packet : packets) {
        const std::string payload = BytesOf(*packet->GetMediaData());
        // The length counts the 12 header bytes and the payload but not its own two bytes: a
        // payload of 1000 bytes is written as 1012, or 0x03 0xf4.
        const size_t length = 12 + payload.size();
        // RTP carries 16 bits, so a larger sequence number keeps its low half and wraps.
        const auto sequenceNumber = static_cast<uint16_t>(packet->GetSequenceNumber());
        // The count is in microseconds: 1000000 becomes 90000. Multiplying before dividing keeps
        // the precision, and 33333 becomes 2999.
        const auto timeStamp = static_cast<uint32_t>(packet->GetTimeStamp().count() * 9 / 100);
        const bool marker = packet->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
        // Two length bytes, then the fixed RTP header in network byte order. 0x80 means version 2
        // with no padding, extension or contributing sources. The marker shares a byte with the
        // payload type: 101 with the marker set is 0xe5.
        const uint8_t header[14] = {static_cast<uint8_t>(length >> 8),
                                    static_cast<uint8_t>(length),
                                    0x80,
                                    static_cast<uint8_t>((marker ? 0x80 : 0) | payloadType),
                                    static_cast<uint8_t>(sequenceNumber >> 8),
                                    static_cast<uint8_t>(sequenceNumber),
                                    static_cast<uint8_t>(timeStamp >> 24),
                                    static_cast<uint8_t>(timeStamp >> 16),
                                    static_cast<uint8_t>(timeStamp >> 8),
                                    static_cast<uint8_t>(timeStamp),
                                    static_cast<uint8_t>(kSsrc >> 24),
                                    static_cast<uint8_t>(kSsrc >> 16),
                                    static_cast<uint8_t>(kSsrc >> 8),
                                    static_cast<uint8_t>(kSsrc)};
        stream.append(reinterpret_cast<const char*>(header), sizeof(header));
        stream.append(payload);
    }
    return stream;
}

// Least significant byte first, whatever the byte order of the machine: 320 in two bytes is 0x40
// 0x01.
void AppendLittleEndian(std::string* bytes, uint64_t value, size_t size) {
    for (size_t index = 0; index < size; ++index) {
        bytes->push_back(static_cast<char>((value >> (8 * index)) & 0xff));
    }
}

// The VP8 frames GStreamer depacketized into name-000.vp8, name-001.vp8 ... in an IVF file at 30 frames/s.
std::string Ivf(const tavrin::test::ScratchDirectory& scratch, const std::string& name,
                const pipeline::video::Dimensions& size) {
    std::vector<std::string> frames;
    // Reads until a number is missing, so the files must be numbered from 000 without a gap;
    // frames after a gap would be left out.
    for (size_t index = 0;; ++index) {
        char file[32];
        // Has to match the %03d pattern given to multifilesink in the main test.
        std::snprintf(file, sizeof(file), "-%03zu.vp8", index);
        std::ifstream stream(scratch.File(name + file), std::ios::binary);
        if (!stream) {
            break;
        }
        frames.emplace_back(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    // The fields up to the first frame add up to 32 bytes, the header length stored in the second
    // field. The frame count is known here because the files were read first.
    std::string ivf = "DKIF";
    AppendLittleEndian(&ivf, 0, 2);
    AppendLittleEndian(&ivf, 32, 2);
    ivf += "VP80";
    AppendLittleEndian(&ivf, size.width, 2);
    AppendLittleEndian(&ivf, size.height, 2);
    AppendLittleEndian(&ivf, 30, 4);
    AppendLittleEndian(&ivf, 1, 4);
    AppendLittleEndian(&ivf, frames.size(), 4);
    AppendLittleEndian(&ivf, 0, 4);
    for (size_t index = 0; index < frames.size(); ++index) {
        // Twelve bytes precede each frame: its size and its time stamp. At a rate of 30 over 1,
        // one tick is one frame, so the index serves as the time stamp.
        AppendLittleEndian(&ivf, frames[index].size(), 4);
        AppendLittleEndian(&ivf, index, 8);
        ivf += frames[index];
    }
    return ivf;
}

// The threads of this process.
size_t Threads() {
    size_t count = 0;
    // On Linux this directory has one entry per thread. The result is a snapshot, so callers that
    // expect a thread to end have to poll.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

// Holds what a conversion needs to stay alive. Members are destroyed in reverse order, so the
// subscription and its origin go before the services they were created from.
class VideoStreamConversionStrategyTest : public ::testing::Test {
protected:
    std::shared_ptr<VideoStreamConversionStrategy> Strategy(MediaProtocol output, uint8_t payloadType) const {
        return services_.Strategy(output, payloadType);
    }

    // An input stream of one section: the payload types 96, 97... carry the protocols in order.
    void MakeInput(const std::vector<MediaProtocol>& protocols, const std::string& origination = "get-user-media") {
        std::string formats;
        std::string lines;
        // For VP8 and I420 the format list becomes " 96 97", with one rtpmap line each; the
        // printed name of the protocol doubles as the encoding name.
        for (size_t index = 0; index < protocols.size(); ++index) {
            const std::string payloadType = std::to_string(96 + index);
            formats += " " + payloadType;
            lines += "a=rtpmap:" + payloadType + " " + ::testing::PrintToString(protocols[index]) + "/90000\n";
        }
        // A later call replaces the origin and then the subscription, so a test can loop over
        // several inputs with one fixture.
        origin_ = services_.streams.streamManager->CreateStream(services_.streams.Read(
            webrtc::test::StreamTestServices::SessionLines() + "m=video 9 RTP/AVPF" + formats + "\n" + lines +
            "a=x-sdp-origination:" + origination + "\na=ssrc:" + std::to_string(kSsrc) +
            " cname:camera\na=ssrc:" + std::to_string(kSsrc) + " label:front\n"));
        input_ = services_.streams.streamManager->SubscribeToStream(origin_);
    }

    std::shared_ptr<protocol::sdp::SdpMedia> Media(const std::string& codec, unsigned payloadType) {
        const auto sdp = services_.streams.Read(webrtc::test::StreamTestServices::SessionLines() +
                                                "m=video 9 RTP/AVPF " + std::to_string(payloadType) +
                                                "\na=rtpmap:" + std::to_string(payloadType) + " " + codec + "/90000\n");
        // The session is kept here while the caller gets its section. The main test clears this
        // list when it checks that nothing of a conversion is left.
        sdps_.push_back(sdp);
        return sdp->GetSdpMedias().front();
    }

    media::test::VideoConversionTestServices services_;
    const std::shared_ptr<const protocol::sdp::SdpStringReaderWriter>& sdpReaderWriter_ = services_.sdpReaderWriter;
    std::vector<std::shared_ptr<protocol::sdp::Sdp>> sdps_;
    std::shared_ptr<webrtc::IStreamOrigin> origin_;
    std::shared_ptr<webrtc::IStreamSubscription> input_;
};

TEST_F(VideoStreamConversionStrategyTest, OnlyRawI420AndNv12NeedConverting) {
    const auto strategy = Strategy(MediaProtocol::kVp8, 100);
    struct Row {
        std::vector<MediaProtocol> protocols;
        bool needed;
    };
    // One raw format among several is enough, and it need not come first: VP8 followed by I420
    // still needs converting.
    const std::vector<Row> rows = {
        {{MediaProtocol::kI420}, true},
        {{MediaProtocol::kNv12}, true},
        {{MediaProtocol::kUyvy}, false},
        {{MediaProtocol::kH264}, false},
        {{MediaProtocol::kVp8, MediaProtocol::kI420}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.protocols));
        MakeInput(row.protocols);
        EXPECT_EQ(strategy->NeedsConversion(input_), row.needed);
        // Convert has to refuse what NeedsConversion turned down, and says so with an exception.
        if (!row.needed) {
            try {
                strategy->Convert(input_, services_.dispatcher, Media("VP8", 100), Media("VP8", 100), services_.logger);
                // Unlike FAIL(), this does not leave the test, so the remaining rows are still
                // checked.
                ADD_FAILURE() << "converted";
            } catch (const system::TavrinException& exception) {
                EXPECT_NE(std::string(exception.what())
                              .find("Attempt to convert a stream subscription that does not need to be converted"),
                          std::string::npos);
            }
        }
    }
}

TEST_F(VideoStreamConversionStrategyTest, TheNewStreamDescribesTheOutputUnderTheInputsSsrc) {
    MakeInput({MediaProtocol::kI420});
    const auto first = Media("H264", 101);
    auto output = Strategy(MediaProtocol::kH264, 101)
                      ->Convert(input_, services_.dispatcher, first, Media("H264", 101), services_.logger);
    // The input subscription itself coming back would mean that nothing was converted.
    ASSERT_NE(output, input_);
    std::string text;
    ASSERT_TRUE(sdpReaderWriter_->TryToString(*output->GetSdp(), &text));
    // Format and origination describe the encoder's output, with "transcoding" in place of the
    // input's "get-user-media", while the SSRC, cname and label are taken over from the input.
    for (const std::string line :
         {"m=video 1 RTP/AVPF 101", "a=mid:video", "a=rtpmap:101 H264/90000", "a=sendonly", "a=x-origin",
          "a=x-sdp-origination:transcoding", "a=ssrc:4321 cname:camera", "a=ssrc:4321 label:front"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }
    EXPECT_NE(output->GetStreamId(), input_->GetStreamId());
}

// Raw strobe frames published on the input come out of the returned subscription as RTP that GStreamer
// depacketizes and ffmpeg or libvpx decode back to the same pictures; the new stream gets sender reports
// for the input's SSRC; releasing the subscription ends the conversion.
TEST_F(VideoStreamConversionStrategyTest, RawFramesLeaveAsDecodableRtpWithSenderReports) {
    constexpr size_t kFrames = 12;
    const pipeline::video::Dimensions size{320, 240};
    // Three bytes for two pixels, 115200 here, in I420 as well as NV12.
    const size_t frameSize = size.width * size.height * 3 / 2;
    const auto strobe = std::make_shared<video::StrobeVideoPayloadProviderFactory>(
        std::make_shared<video::DrawingPrimitiveFactory>(), services_.payloadFactory, services_.bufferFactory,
        services_.timeProvider);
    const auto frameDuration =
        pipeline::MediaDurationConverter::ToMediaDurationRational(pipeline::FramesPerSecond::from_value(30));
    // Shared by the rows; their files do not clash because the names begin with the two protocols.
    tavrin::test::ScratchDirectory scratch;

    struct Row {
        MediaProtocol input;
        MediaProtocol output;
        uint8_t payloadType;
    };
    for (const auto& row :
         {Row{MediaProtocol::kI420, MediaProtocol::kH264, 101}, Row{MediaProtocol::kNv12, MediaProtocol::kH264, 101},
          Row{MediaProtocol::kI420, MediaProtocol::kVp8, 100}}) {
        const std::string name = ::testing::PrintToString(row.input) + "-" + ::testing::PrintToString(row.output);
        SCOPED_TRACE(name);
        // Taken before the strategy is made, so threads already running for the services are not
        // put down to the conversion.
        const size_t threadsBefore = Threads();
        // The VP8 encoder's set-up on its thread may come after the first frame; it then sets itself up on that
        // frame, with a logged check.
        std::optional<tavrin::test::ExpectedDebugAssertions> lateSetUp;
        if (row.output == MediaProtocol::kVp8) {
            lateSetUp.emplace();
        }
        MakeInput({row.input});
        const std::string codec = ::testing::PrintToString(row.output);
        auto first = Media(codec, row.payloadType);
        auto output =
            Strategy(row.output, row.payloadType)
                ->Convert(input_, services_.dispatcher, first, Media(codec, row.payloadType), services_.logger);
        ASSERT_NE(output, input_);

        // The handlers run while this thread waits and reads, so the mutex guards both lists. They
        // are declared before the handler registrations, which refer to them and must go first.
        std::mutex mutex;
        std::vector<std::shared_ptr<Payload>> packets;
        std::vector<uint32_t> reports;
        auto rtp = output->RegisterRtpMessageHandler(
            [&](const std::shared_ptr<Payload>& packet) {
                std::lock_guard<std::mutex> lock(mutex);
                if (packet->GetMediaType() == pipeline::MediaType::kRtp) {
                    packets.push_back(packet);
                }
                return true;
            },
            "test");
        auto senderReports = output->RegisterSenderReportHandler(
            [&](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
                std::lock_guard<std::mutex> lock(mutex);
                reports.push_back(report->GetSenderSsrc().ssrcIdentifier);
                return true;
            });

        // The strobe draws in I420 for the NV12 row too, because that is the layout the decoded
        // pictures are compared in.
        const auto frames = strobe->CreatePayloadProvider(size, frameDuration, pipeline::PayloadIdentifier(kSsrc),
                                                          MediaProtocol::kI420);
        std::string pictures;
        for (size_t index = 0; index < kFrames; ++index) {
            auto frame = frames->GetNextFrame();
            const std::string picture = BytesOf(*frame->GetMediaData());
            // Kept before the conversion to NV12, as the reference for the comparison at the end.
            pictures += picture;
            if (row.input == MediaProtocol::kNv12) {
                const std::string nv12 = ToNv12(picture, size);
                auto buffer = services_.bufferFactory->CreateBuffer(nv12.size(), nv12.size());
                std::copy(nv12.begin(), nv12.end(), buffer->GetDirectPointer()->GetPointer());
                // Built from the old frame with new bytes and protocol. The assignment matters:
                // the wait below compares packets with the time stamp of the frame that was
                // published.
                frame = pipeline::PayloadBuilder()
                            .WithPayload(frame, std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
                            .WithMediaProtocol(MediaProtocol::kNv12)
                            .BuildPayload();
            }
            // One frame at a time: the next is published after the last packet of this one has
            // arrived. A skipped frame thus fails here with its index, not later as a difference
            // in size.
            origin_->PublishRtpMessage(frame);
            ASSERT_TRUE(tavrin::test::WaitUntil([&] {
                std::lock_guard<std::mutex> lock(mutex);
                return !packets.empty() && packets.back()->GetTimeStamp() == frame->GetTimeStamp() &&
                       packets.back()->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
            })) << index;
        }
        // Sender reports come on a schedule of their own and not per frame, so the last packet
        // does not imply one.
        ASSERT_TRUE(tavrin::test::WaitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return !reports.empty();
        })) << "no sender report";
        // Copied under the lock because the handler is still registered and could append while the
        // list is being read.
        std::vector<std::shared_ptr<Payload>> sent;
        {
            std::lock_guard<std::mutex> lock(mutex);
            sent = packets;
            for (const auto ssrc : reports) {
                EXPECT_EQ(ssrc, kSsrc);
            }
        }
        for (const auto& packet : sent) {
            EXPECT_EQ(packet->GetPayloadInfo().GetRtpInfo().type, row.payloadType);
            EXPECT_EQ(packet->GetMediaProtocol(), row.output);
        }

        EXPECT_GT(Threads(), threadsBefore) << "the encoder runs on a thread of its own";
        if (lateSetUp) {
            // Equal counts mean that no other assertion was raised, and the limit below allows
            // this one at most once.
            EXPECT_EQ(lateSetUp->Count(), lateSetUp->CountContaining(
                                              "ApplyFilter() should never be called if this class is not initialized"));
            EXPECT_LE(lateSetUp->Count(), 1U);
        }
        // Released, the conversion ends: the new origin goes and the input's frames reach nothing.
        const std::weak_ptr<webrtc::IStreamSubscription> weakOutput = output;
        rtp.reset();
        senderReports.reset();
        output.reset();
        first.reset();
        sdps_.clear();
        services_.Drain();
        // A frame still inside the platform encoder lets go of the chain from the encoder's thread.
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weakOutput.expired(); }));
        // Publishing after the release must do no harm, while the input subscription is still
        // there to receive the frame.
        origin_->PublishRtpMessage(frames->GetNextFrame());
        // The bit-rate controller ends with the input subscription; then no thread of the conversion is left.
        input_.reset();
        origin_.reset();
        // At most, not exactly, the earlier number, since a thread counted at the start may have
        // ended meanwhile.
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return Threads() <= threadsBefore; }))
            << Threads() << " threads, " << threadsBefore << " before";

        // The packets outlive the conversion through the copied pointers, so the file can be
        // written after everything is released.
        scratch.WriteFile(name + ".rtp", RtpStream(sent, row.payloadType));
        // A plain file says nothing about its content, so the caps state the framing, clock rate,
        // encoding and payload type that the depacketizers need.
        std::vector<std::string> gstreamer{"gst-launch-1.0",
                                           "-q",
                                           "filesrc",
                                           "location=" + scratch.File(name + ".rtp"),
                                           "!",
                                           "application/x-rtp-stream,media=video,clock-rate=90000,encoding-name=" +
                                               codec + ",payload=" + std::to_string(row.payloadType),
                                           "!",
                                           "rtpstreamdepay",
                                           "!"};
        // An H.264 byte stream marks its own unit boundaries and fits in one file. VP8 frames have
        // no such marks, so each goes to a file of its own and Ivf() adds the sizes.
        if (row.output == MediaProtocol::kH264) {
            gstreamer.insert(gstreamer.end(), {"rtph264depay", "!", "video/x-h264,stream-format=byte-stream", "!",
                                               "filesink", "location=" + scratch.File(name + ".h264")});
        } else {
            gstreamer.insert(gstreamer.end(),
                             {"rtpvp8depay", "!", "multifilesink", "location=" + scratch.File(name + "-%03d.vp8")});
        }
        const auto depacketized = tavrin::test::ExternalProcess::Run(gstreamer);
        ASSERT_EQ(depacketized.exitCode, 0) << depacketized.output << depacketized.errors;
        if (row.output == MediaProtocol::kVp8) {
            scratch.WriteFile(name + ".ivf", Ivf(scratch, name, size));
        }
        const std::string dump = scratch.File(name + (row.output == MediaProtocol::kH264 ? ".h264" : ".ivf"));
        // Prints codec, width and height on one line, such as "h264,320,240", which shows that the
        // stream headers survived the packetizing.
        const auto probed = tavrin::test::ExternalProcess::Run(
            {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0", dump});
        ASSERT_EQ(probed.exitCode, 0) << probed.errors;
        EXPECT_NE(probed.output.find(row.output == MediaProtocol::kH264 ? "h264,320,240" : "vp8,320,240"),
                  std::string::npos)
            << probed.output;
        // Raw yuv420p has the planes in I420 order, so its bytes line up with the reference
        // pictures.
        const auto decoded =
            tavrin::test::ExternalProcess::Run({"ffmpeg", "-v", "error", "-i", dump, "-pix_fmt", "yuv420p", "-f",
                                                "rawvideo", "-y", scratch.File(name + ".yuv")});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
        const std::string pictureBytes = scratch.ReadFile(name + ".yuv");
        // Twelve pictures of 115200 bytes make 1382400. A lost or doubled frame stops the test
        // here, before the comparison could pair the wrong pictures or read past the end.
        ASSERT_EQ(pictureBytes.size(), pictures.size());
        // The worst picture decides, since an average could hide a single broken one. Picture 2,
        // for example, starts at byte 230400 in both strings.
        double lowest = INFINITY;
        for (size_t index = 0; index < kFrames; ++index) {
            lowest = std::min(lowest, Psnr(pictures.substr(index * frameSize, frameSize),
                                           pictureBytes.substr(index * frameSize, frameSize)));
        }
        // 30 dB is a mean squared error of about 65, or roughly 8 of 255 levels per sample: room
        // for lossy coding, but not for swapped planes or a wrong picture.
        EXPECT_GE(lowest, 30.0);
        RecordProperty(name + "LowestPsnr", std::to_string(lowest));
        std::cout << name << ": lowest PSNR " << lowest << " dB over " << kFrames << " frames, " << sent.size()
                  << " RTP packets\n";
    }
}

// Only a source from get-user-media tells its stream whether the encoder gets data.
TEST_F(VideoStreamConversionStrategyTest, TheEncodersDataStateReachesAGetUserMediaInputOnly) {
    const auto strobe = std::make_shared<video::StrobeVideoPayloadProviderFactory>(
        std::make_shared<video::DrawingPrimitiveFactory>(), services_.payloadFactory, services_.bufferFactory,
        services_.timeProvider);
    for (const std::string origination : {"get-user-media", "source-api"}) {
        SCOPED_TRACE(origination);
        // The origination is the one thing that differs between the two rounds, so a different
        // outcome must come from it.
        MakeInput({MediaProtocol::kI420}, origination);
        std::atomic<int> dataEvents{0};
        auto states =
            input_->RegisterStreamDataStateChangeObserver([&dataEvents](const webrtc::StreamDataState& state) {
                // Other states add nothing, so the counter shows how often data was reported.
                dataEvents += state == webrtc::StreamDataState::kData ? 1 : 0;
                return true;
            });
        const auto first = Media("H264", 101);
        // The same section serves as both arguments; nothing here depends on their being
        // different.
        auto output =
            Strategy(MediaProtocol::kH264, 101)->Convert(input_, services_.dispatcher, first, first, services_.logger);
        std::atomic<int> packets{0};
        auto rtp = output->RegisterRtpMessageHandler(
            [&packets](const std::shared_ptr<Payload>&) {
                ++packets;
                return true;
            },
            "test");
        const auto frames = strobe->CreatePayloadProvider(
            {160, 120},
            pipeline::MediaDurationConverter::ToMediaDurationRational(pipeline::FramesPerSecond::from_value(30)),
            pipeline::PayloadIdentifier(kSsrc), MediaProtocol::kI420);
        origin_->PublishRtpMessage(frames->GetNextFrame());
        // A packet at the output proves that the encoder got data, so the state had its cause in
        // both rounds.
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return packets.load() > 0; }));
        // An expected event can be waited for, an absent one cannot. In the second round the
        // services are drained first, so that a late event has its chance before zero is checked.
        if (origination == "get-user-media") {
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return dataEvents.load() > 0; }));
        } else {
            services_.Drain();
            EXPECT_EQ(dataEvents.load(), 0);
        }
        // input_ stays in the fixture after this round, so the observer registered on it has to go
        // before the counter it refers to.
        rtp.reset();
        output.reset();
        states.reset();
    }
}

}  // namespace
}  // namespace converter
}  // namespace media
}  // namespace tavrin
