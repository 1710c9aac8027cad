/*
 * Runs two MPEG-TS chunk files through the export stages and compares what comes out, byte for
 * byte and with ffprobe and tshark, which must be installed. The fixture imports, demuxes,
 * depackages and paces the files into one video and one audio stream; the tests attach packagers,
 * a muxer and exporters to these. A stage is connected by passing the stream id of the stage
 * before it to its factory. Receivers and exporters are attached before Import() starts the flow,
 * so they see it from the beginning. The sender report test publishes on an input of its own
 * instead.
 */
#include "Common/Memory/BufferUtilities.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "Media/ProcessedStreamException.h"
#include "PausingFifoReader.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Sdp/Sdp.h"
#include "StageTestServices.h"
#include "TsChunkFiles.h"
#include "Webrtc/StreamHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <boost/format.hpp>

#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace test {
namespace {

using ::testing::HasSubstr;

// The data of the MPEG-TS payloads a stage's output carried, in order.
std::string ExportChainBytes(const std::vector<ReceivedPayloads::Entry>& entries) {
    std::string bytes;
    for (const auto& entry : entries) {
        const auto& payload = entry.payload;
        // Control payloads share the stream with the media but are not part of the transport
        // stream, so counting them would break the comparison with the exported files.
        if (payload->GetMediaType() == pipeline::MediaType::kControl || !payload->GetMediaData()) {
            continue;
        }
        bytes += memory::BufferUtilities::BufferToString(payload->GetMediaData());
    }
    return bytes;
}

// True once the count is above 0 and has not changed for half a second; false after 10 s.
template <typename Count>
bool ExportChainSettles(Count count) {
    size_t last = 0;
    for (int round = 0; round < 20; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const size_t now = count();
        // The test for a count above 0 matters because last starts at 0: without it the first
        // round would return true before anything has arrived. Counts of 0, 0, 7, 7 give true in
        // the fourth round, after two seconds.
        if (now > 0 && now == last) {
            return true;
        }
        last = now;
    }
    return false;
}

// Both ffmpeg chunks imported, demuxed and depackaged into one H.264 and one AAC RTP stream, their
// time stamps spliced into one line and released at their pace: the live inputs an application
// would hand the export chain.
class ExportChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        IImporter::Options importerOptions;
        importerOptions.lastPacketInSegmentFlaggingStrategy = LastPacketInSegmentFlaggingStrategy::kManual;
        importer_ = services_.MakeImporterFactory()->Create(importerOptions);
        IDemuxer::Options demuxerOptions;
        demuxerOptions.outputMediaTypes = {pipeline::MediaType::kVideo, pipeline::MediaType::kAudio};
        demuxer_ = services_.MakeDemuxerFactory()->Create(importer_->GetOutputStream()->GetStreamId(), demuxerOptions);
        const auto outputs = demuxer_->GetOutputStreams();
        // The code below takes index 0 as video and index 1 as audio, the order in which the media
        // types were requested. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_EQ(outputs.size(), 2u);
        video_ = Depackage(outputs[0], pipeline::MediaProtocol::kH264);
        audio_ = Depackage(outputs[1], pipeline::MediaProtocol::kMp4aLatm);
        IRateRegulator::Options pacing;
        pacing.playoutTiming = RateRegulatorPlayoutTiming::kTimestamp;
        // The order here fixes the indices that VideoInput() and AudioInput() use: 0 for video, 1
        // for audio.
        for (const auto& depackager : {video_, audio_}) {
            regulators_.push_back(
                services_.MakeRateRegulatorFactory()->Create(depackager->GetOutputStream()->GetStreamId(), pacing));
            regulators_.back()->SetPlaybackState(RateRegulatorPlaybackState::kPlaying);
        }
    }

    std::shared_ptr<IDepackager> Depackage(const std::shared_ptr<webrtc::IStreamOrigin>& input,
                                           pipeline::MediaProtocol protocol) {
        IDepackager::Options options;
        options.outputProtocols = {protocol};
        options.enableTimeStampSplicing = true;
        return services_.MakeDepackagerFactory()->Create(input->GetStreamId(), options);
    }
    // Queues both files before starting. Call it once per test, after the receivers are in place.
    void Import() {
        importer_->EnqueueFile(chunks_.File(TsChunkFiles::kFirst), false);
        importer_->EnqueueFile(chunks_.File(TsChunkFiles::kSecond), true);
        importer_->Start();
    }
    protocol::rtp::StreamIdentifier VideoInput() const { return regulators_[0]->GetOutputStream()->GetStreamId(); }
    protocol::rtp::StreamIdentifier AudioInput() const { return regulators_[1]->GetOutputStream()->GetStreamId(); }

    // ffprobe's view of a transport stream: per stream its codec and frame count.
    std::string Probe(const std::string& path) {
        // ffprobe reports the number of read frames only when told to count them, and "p=0" leaves
        // out the section name, so a stream appears as a bare line such as "h264,50".
        const auto probe =
            tavrin::test::ExternalProcess::Run({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                                "stream=codec_name,nb_read_frames", "-of", "csv=p=0", path});
        EXPECT_EQ(probe.exitCode, 0) << probe.errors;
        return probe.output;
    }
    // tshark's expert summary of a transport stream: continuity errors show here.
    std::string Expert(const std::string& path) {
        const auto shark = tavrin::test::ExternalProcess::Run({"tshark", "-r", path, "-q", "-z", "expert"});
        EXPECT_EQ(shark.exitCode, 0) << shark.errors;
        return shark.output;
    }

    TsChunkFiles chunks_;
    tavrin::test::ScratchDirectory directory_{"export-chain"};
    // Declared before the stages made from it, so these are destroyed first, the regulators ahead
    // of the stages that feed them.
    StageTestServices services_;
    std::shared_ptr<IImporter> importer_;
    std::shared_ptr<IDemuxer> demuxer_;
    std::shared_ptr<IDepackager> video_;
    std::shared_ptr<IDepackager> audio_;
    std::vector<std::shared_ptr<IRateRegulator>> regulators_;
};

// Each elementary stream becomes a transport stream of its own that ffprobe reads back whole: every
// video frame of both chunks, and AAC audio. Its description is MPEG-TS at the input's clock rate.
TEST_F(ExportChainTest, PackagesEachElementaryStreamIntoATransportStream) {
    const auto factory = services_.MakePackagerFactory();
    IPackager::Options options;
    const auto video = factory->Create(VideoInput(), options);
    const auto audio = factory->Create(AudioInput(), options);
    ReceivedPayloads packagedVideo(services_.streams.streamManager, video->GetOutputStream());
    ReceivedPayloads packagedAudio(services_.streams.streamManager, audio->GetOutputStream());
    Import();
    // An empty queue only means that the importer has taken up both files; packets may still be on
    // their way through the later stages.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return importer_->GetQueueSize() == 0; }));
    // The packagers' ordering threads hand the packets on; wait until nothing more comes.
    ASSERT_TRUE(ExportChainSettles([&] { return packagedVideo.MediaCount() + packagedAudio.MediaCount(); }));

    struct Row {
        std::shared_ptr<IPackager> packager;
        // Points to a receiver that is a local of the test and outlives the rows.
        const ReceivedPayloads* received;
        std::string kind;
        std::string rtpmap;
        std::string probed;
    };
    // The video row expects the frames of both chunks, 50 in all, while the audio row leaves the
    // number open. The clock rates differ because each packager keeps that of its input, 90000 for
    // video and 48000 for audio.
    const std::vector<Row> rows = {
        {video, &packagedVideo, "m=video 1 RTP/AVPF 33", "a=rtpmap:33 MP2T/90000", "h264,50"},
        {audio, &packagedAudio, "m=audio 1 RTP/AVPF 33", "a=rtpmap:33 MP2T/48000", "aac,"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        std::string text;
        ASSERT_TRUE(services_.sdpStrings->TryToString(*row.packager->GetOutputStream()->GetSdp(), &text));
        // The line break is part of the search, so an expected line cannot match the beginning of
        // a longer one.
        for (const auto& line : {row.kind, row.rtpmap, std::string("a=x-sdp-origination:packaging")}) {
            EXPECT_THAT(text, HasSubstr(line + "\n")) << text;
        }
        const auto media = row.received->Media();
        ASSERT_FALSE(media.empty());
        for (const auto& entry : media) {
            EXPECT_EQ(entry.payload->GetMediaProtocol(), pipeline::MediaProtocol::kMp2t);
            EXPECT_EQ(entry.payload->GetPayloadIdentifier().GetValue(),
                      webrtc::StreamHelper::GetSsrc(row.packager->GetOutputStream()));
        }
        const auto bytes = ExportChainBytes(row.received->Entries());
        // Transport stream packets are 188 bytes long; a remainder would mean that one was cut.
        EXPECT_EQ(bytes.size() % 188, 0u);
        // Characters 2 to 6 of "m=video 1 ..." are "video", and likewise "audio", which gives each
        // row its own file name.
        const auto path = directory_.WriteFile(row.kind.substr(2, 5) + ".ts", bytes);
        EXPECT_THAT(Probe(path), HasSubstr(row.probed));
    }
    std::ostringstream printed;
    // The options were left untouched, so this also pins the defaults: MP2T as protocol and no
    // keyframe request period.
    printed << *video;
    EXPECT_THAT(printed.str(), HasSubstr("Packager[options=IPackager::Options[protocol=MP2T, "
                                         "keyframeRequestPeriod=N/A], inputStreamSubscription="));
}

// A sender report of the input goes on under the packager's SSRC with its sender information kept.
TEST_F(ExportChainTest, CarriesTheInputsSenderReportsUnderItsOwnSsrc) {
    const auto input = services_.CreateVideoInput(4242);
    const auto packager = services_.MakePackagerFactory()->Create(input->GetStreamId(), {});
    const auto subscription = services_.streams.streamManager->SubscribeToStream(packager->GetOutputStream());
    std::vector<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>> reports;
    const auto registration = subscription->RegisterSenderReportHandler(
        webrtc::StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>(
            [&reports](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
                reports.push_back(report);
                return true;
            }));
    protocol::rtcp::parsing::SenderInfo info;
    // Each byte has a different value, so swapped halves or bytes would show up in the comparison.
    info.ntpTimestamp = 0x0102030405060708ULL;
    info.rtpTimestamp = 90000;
    info.sendersPacketCount = 12;
    info.sendersOctetCount = 3400;
    input->PublishSenderReport(
        protocol::rtcp::parsing::RtcpSenderReportPacketBuilder().WithSenderSsrc({4242}).WithSenderInfo(info).Build());
    // Checked right after publishing, without waiting: the report has to pass through the packager
    // and reach the handler within the publishing call. The assertion also protects the front()
    // calls that follow.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front()->GetSenderSsrc().ssrcIdentifier,
              webrtc::StreamHelper::GetSsrc(packager->GetOutputStream()));
    EXPECT_EQ(reports.front()->GetSenderInfo().ntpTimestamp, info.ntpTimestamp);
    EXPECT_EQ(reports.front()->GetSenderInfo().rtpTimestamp, info.rtpTimestamp);
    EXPECT_EQ(reports.front()->GetSenderInfo().sendersPacketCount, info.sendersPacketCount);
    EXPECT_EQ(reports.front()->GetSenderInfo().sendersOctetCount, info.sendersOctetCount);
    registration->Dispose();
}

// Packager, muxer and exporter over the two chunks: one program of H.264 and AAC, written into a
// FIFO whose reader pauses and resumes and into chunk files of 500 ms. Both hold exactly the bytes
// the muxer published, none lost or repeated; ffprobe reads both streams back, and tshark finds no
// continuity error in the program.
TEST_F(ExportChainTest, MuxesBothStreamsIntoOneProgramExportedToAPipeAndToChunkFiles) {
    const auto packagers = services_.MakePackagerFactory();
    const auto video = packagers->Create(VideoInput(), {});
    const auto audio = packagers->Create(AudioInput(), {});
    const auto muxer = services_.MakeMuxerFactory()->Create(
        {video->GetOutputStream()->GetStreamId(), audio->GetOutputStream()->GetStreamId()}, {});
    // Records the muxer's output as the reference for both exporters, which subscribe to the same
    // stream.
    ReceivedPayloads muxed(services_.streams.streamManager, muxer->GetOutputStream());

    const auto fifo = directory_.File("export.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader comes before the exporter because a FIFO's writing end cannot be opened normally
    // until someone has it open for reading: the open would block, or fail in non-blocking mode.
    PausingFifoReader reader(fifo, std::string::npos, std::chrono::milliseconds(3000));
    ASSERT_TRUE(reader.WaitUntilOpen());
    const auto exporters = services_.MakeExporterFactory();
    IExporter::Options toPipe;
    toPipe.pipeName = fifo;
    auto pipeExporter = exporters->Create(muxer->GetOutputStream()->GetStreamId(), toPipe);
    IExporter::Options toChunks;
    toChunks.outputPath = directory_.GetPath();
    toChunks.chunkFilename = "part-%03d.ts";
    toChunks.chunkDuration = std::chrono::microseconds(500000);
    auto chunkExporter = exporters->Create(muxer->GetOutputStream()->GetStreamId(), toChunks);

    Import();
    ASSERT_TRUE(ExportChainSettles([&] { return muxed.MediaCount(); }));
    const std::string program = ExportChainBytes(muxed.Entries());
    const std::string piped = reader.Join();
    // Both exporters are destroyed before the chunk files are read back, so no file is still being
    // written at that point.
    pipeExporter.reset();
    chunkExporter.reset();

    // Guards the comparisons below, which would also succeed if nothing had been exported at all.
    ASSERT_GT(program.size(), 40000u);
    EXPECT_EQ(program.size() % 188, 0u);
    EXPECT_EQ(piped.size(), program.size());
    // Compared as a truth value, so a failure does not print tens of kilobytes of binary data; the
    // size check above gives the readable hint.
    EXPECT_TRUE(piped == program);
    std::string chunked;
    size_t chunks = 0;
    // Reads part-000.ts, part-001.ts and so on until a number is missing, so a gap in the
    // numbering would show up as missing bytes. The limit of 100 only bounds the loop.
    for (; chunks < 100; ++chunks) {
        std::ifstream file(directory_.File((boost::format("part-%03d.ts") % chunks).str()), std::ios::binary);
        if (!file) {
            break;
        }
        chunked += std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    EXPECT_GE(chunks, 3u);
    EXPECT_EQ(chunked.size(), program.size());
    // Joined in order, the chunks must give the program again: cutting it into files neither adds,
    // drops nor repeats a byte at the boundaries.
    EXPECT_TRUE(chunked == program);

    const auto pipedPath = directory_.WriteFile("piped.ts", piped);
    const auto probed = Probe(pipedPath);
    EXPECT_THAT(probed, HasSubstr("h264,50"));
    EXPECT_THAT(probed, HasSubstr("aac,"));
    // The first chunk is probed on its own, so it must hold what ffprobe needs to recognise the
    // video without the later files. Its frame count is left open.
    EXPECT_THAT(Probe(directory_.File("part-000.ts")), HasSubstr("h264,"));
    const auto expert = Expert(pipedPath);
    // The expert summary is searched for two phrases that must be absent; the full text is printed
    // if one of them turns up.
    EXPECT_THAT(expert, ::testing::Not(HasSubstr("missing TS frames"))) << expert;
    EXPECT_THAT(expert, ::testing::Not(HasSubstr("Sequence"))) << expert;
    // Video then audio: the description follows the audio input.
    std::string text;
    ASSERT_TRUE(services_.sdpStrings->TryToString(*muxer->GetOutputStream()->GetSdp(), &text));
    EXPECT_THAT(text, HasSubstr("m=audio 1 RTP/AVPF 33\n"));
    EXPECT_THAT(text, HasSubstr("a=rtpmap:33 MP2T/48000\n"));
    EXPECT_THAT(text, HasSubstr("a=x-sdp-origination:muxing\n"));
}

}  // namespace
}  // namespace test
}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
