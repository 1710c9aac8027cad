#include "DemultiplexerFilter.h"

#include "Media/AncillaryDataManagerFactory.h"
#include "Media/MpegTs/Parsing/PacketReader.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/AncillaryDataOptions.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::PayloadBuilder;
using pipeline::PayloadIdentifier;
using pipeline::control::ControlPayloadInfo;
using pipeline::control::ControlPayloadType;
using tavrin::pipeline::test::LambdaFilter;

std::shared_ptr<Payload> Make(MediaType type, MediaProtocol protocol, uint64_t identifier, uint64_t sequence) {
    return tavrin::pipeline::test::MakePayload(type, protocol, sequence, identifier);
}

std::shared_ptr<Payload> Control(ControlPayloadType type, uint64_t value, uint64_t sequence) {
    return PayloadBuilder()
        .WithMediaType(MediaType::kControl)
        .WithMediaProtocol(MediaProtocol::kTavrin)
        .WithSequenceNumber(sequence)
        .WithPayloadInfo(pipeline::PayloadInfo(ControlPayloadInfo(type, value)))
        .BuildPayload();
}

// A transport packet without a PES header whose 184 payload bytes count up from `first`.
std::shared_ptr<Payload> AdMarker(uint8_t first) {
    auto buffer = memory::BufferFactory().CreateBuffer(188, 188);
    const uint8_t header[4] = {0x47, 0x01, 0xF0, 0x10};  // PID 0x1F0, payload only
    buffer->CopyDataToBuffer(0, header, sizeof(header));
    for (size_t i = 4; i < 188; ++i) {
        const uint8_t byte = static_cast<uint8_t>(first + i - 4);
        buffer->CopyDataToBuffer(i, &byte, 1);
    }
    return PayloadBuilder()
        .WithMediaType(MediaType::kAdMarker)
        .WithMediaProtocol(MediaProtocol::kMp2t)
        .WithPayloadIdentifier(PayloadIdentifier(3))
        .WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .BuildPayload();
}

std::string Label(const Payload& payload) {
    std::ostringstream label;
    label << payload.GetMediaType() << "#" << payload.GetSequenceNumber();
    return label.str();
}

// Makes pipelines that log "<key>:<payload>" and pass the payload on at once; or, for the keys
// listed as queueing, keep it with its sink for the test to pass on later; or none at all.
class FakeBuilder : public IDemultiplexerProcessingFilterBuilder {
public:
    std::shared_ptr<pipeline::ISharedPayloadFilter> Create(const PayloadIdentifier& identifier,
                                                           const MediaType& mediaType,
                                                           const MediaProtocol& protocol) const override {
        std::ostringstream name;
        name << identifier.GetValue() << "/" << mediaType << "/" << protocol;
        const std::string key = name.str();
        std::lock_guard<std::mutex> lock(mutex);
        created.push_back(key);
        if (buildNothing) {
            return nullptr;
        }
        const bool queueing = key == queueingKey;
        return std::make_shared<LambdaFilter>(
            key,
            [this, key, queueing](pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    received.push_back(key + ":" + Label(*payload));
                    if (queueing) {
                        queued.emplace_back(payload, sink);
                        return;
                    }
                }
                sink(payload);
            });
    }

    mutable std::mutex mutex;
    mutable std::vector<std::string> created;
    mutable std::vector<std::string> received;
    mutable std::vector<std::pair<std::shared_ptr<Payload>, pipeline::SharedPayloadSinkHandler>> queued;
    std::string queueingKey;
    bool buildNothing = false;
};

class DemultiplexerFilterTest : public ::testing::Test {
protected:
    std::shared_ptr<DemultiplexerFilter> MakeFilter(const boost::optional<std::string>& pipeName = boost::none) {
        auto factory = std::make_shared<AncillaryDataManagerFactory>(
            std::make_shared<environment::TimeProvider>(), std::make_shared<memory::BufferFactory>(),
            services_.producerConsumerThreadFactory,
            std::make_shared<network::AncillaryDataOptions>(pipeName,
                                                            pipeName ? boost::optional<uint64_t>(65536) : boost::none,
                                                            boost::none, boost::none, boost::none),
            logger_);
        return std::make_shared<DemultiplexerFilter>(builder_, factory,
                                                     std::make_shared<mpegts::parsing::PacketReader>(logger_), logger_);
    }

    pipeline::SharedPayloadSinkHandler Sink() {
        return pipeline::SharedPayloadSinkHandler([this](pipeline::SharedPayloadFlow payload) {
            std::lock_guard<std::mutex> lock(builder_->mutex);
            atSink_.push_back(Label(*payload) + " after " + std::to_string(builder_->received.size()));
        });
    }

    std::shared_ptr<FakeBuilder> builder_ = std::make_shared<FakeBuilder>();
    std::vector<std::string> atSink_;
    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Demultiplexer", boost::none, true);
};

TEST_F(DemultiplexerFilterTest, OnePipelinePerIdentifierTypeAndProtocolMadeOnDemand) {
    auto filter = MakeFilter();
    const auto sink = Sink();
    filter->ApplyFilter(Make(MediaType::kVideo, MediaProtocol::kH264, 7, 1), sink);
    filter->ApplyFilter(Make(MediaType::kVideo, MediaProtocol::kH264, 7, 2), sink);
    filter->ApplyFilter(Make(MediaType::kVideo, MediaProtocol::kVp8, 7, 3), sink);
    filter->ApplyFilter(Make(MediaType::kAudio, MediaProtocol::kOpus, 8, 4), sink);
    filter->ApplyFilter(Control(ControlPayloadType::kMpegTsCreateAudioDynamicPipeline, 9, 5), sink);
    filter->ApplyFilter(Control(ControlPayloadType::kMpegTsCreateAudioDynamicPipeline, 9, 6), sink);
    filter->ApplyFilter(Control(ControlPayloadType::kMpegTsCreateVideoDynamicPipeline, 9, 7), sink);
    EXPECT_EQ(builder_->created, (std::vector<std::string>{"7/video/H264", "7/video/VP8", "8/audio/opus",
                                                           "9/audio/MP2T", "9/video/MP2T"}));
    EXPECT_EQ(builder_->received, (std::vector<std::string>{"7/video/H264:video#1", "7/video/H264:video#2",
                                                            "7/video/VP8:video#3", "8/audio/opus:audio#4"}));
    EXPECT_EQ(atSink_,
              (std::vector<std::string>{"video#1 after 1", "video#2 after 2", "video#3 after 3", "audio#4 after 4"}))
        << "the create-pipeline commands are consumed";
}

TEST_F(DemultiplexerFilterTest, OtherPayloadsGoToThePipelinesOfTheirStreamOnly) {
    auto filter = MakeFilter();
    const auto sink = Sink();
    filter->ApplyFilter(Make(MediaType::kRtcp, MediaProtocol::kTavrin, 5, 1), sink);
    EXPECT_TRUE(builder_->received.empty());
    EXPECT_TRUE(atSink_.empty()) << "no pipeline of the stream: dropped";
    filter->ApplyFilter(Make(MediaType::kVideo, MediaProtocol::kH264, 5, 2), sink);
    filter->ApplyFilter(Make(MediaType::kAudio, MediaProtocol::kOpus, 5, 3), sink);
    filter->ApplyFilter(Make(MediaType::kAudio, MediaProtocol::kOpus, 6, 4), sink);
    builder_->received.clear();
    atSink_.clear();
    filter->ApplyFilter(Make(MediaType::kRtcp, MediaProtocol::kTavrin, 5, 5), sink);
    std::sort(builder_->received.begin(), builder_->received.end());
    EXPECT_EQ(builder_->received, (std::vector<std::string>{"5/audio/opus:RTCP#5", "5/video/H264:RTCP#5"}));
    EXPECT_EQ(atSink_.size(), 2u) << "each pipeline passes it on";
}

TEST_F(DemultiplexerFilterTest, AControlPayloadReachesEveryPipelineAndThenTheSinkOnce) {
    auto filter = MakeFilter();
    const auto sink = Sink();
    filter->ApplyFilter(Control(ControlPayloadType::kEndOfStream, 0, 1), sink);
    EXPECT_EQ(atSink_, (std::vector<std::string>{"control#1 after 0"})) << "no pipeline: at once";

    builder_->queueingKey = "3/audio/opus";
    for (uint64_t identifier = 1; identifier <= 3; ++identifier) {
        filter->ApplyFilter(Make(identifier == 3 ? MediaType::kAudio : MediaType::kVideo,
                                 identifier == 3 ? MediaProtocol::kOpus : MediaProtocol::kH264, identifier, 10),
                            sink);
    }
    builder_->queued.clear();
    builder_->received.clear();
    atSink_.clear();
    filter->ApplyFilter(Control(ControlPayloadType::kEndOfStream, 0, 2), sink);
    EXPECT_EQ(builder_->received.size(), 3u);
    EXPECT_TRUE(atSink_.empty()) << "a pipeline still holds it";
    ASSERT_EQ(builder_->queued.size(), 1u);
    const auto queued = builder_->queued.front();
    builder_->queued.clear();
    queued.second(queued.first);
    EXPECT_EQ(atSink_, (std::vector<std::string>{"control#2 after 3"})) << "once, when the last pipeline passed it on";
    queued.second(queued.first);
    EXPECT_EQ(atSink_.size(), 1u) << "a one-shot sink";

    // A pipeline that lets go of the sink without passing the payload on releases it too.
    atSink_.clear();
    filter->ApplyFilter(Control(ControlPayloadType::kEndOfStream, 0, 3), sink);
    EXPECT_TRUE(atSink_.empty());
    builder_->queued.clear();
    EXPECT_EQ(atSink_, (std::vector<std::string>{"control#3 after 6"}));
}

TEST_F(DemultiplexerFilterTest, WhenTheBuilderMakesNoPipelineThePayloadIsDroppedAndTheBuildRetried) {
    tavrin::test::CapturingLogSink log;
    auto filter = MakeFilter();
    const auto sink = Sink();
    builder_->buildNothing = true;
    filter->ApplyFilter(Make(MediaType::kVideo, MediaProtocol::kH264, 4, 1), sink);
    filter->ApplyFilter(Control(ControlPayloadType::kEndOfStream, 0, 2), sink);
    builder_->buildNothing = false;
    filter->ApplyFilter(Make(MediaType::kVideo, MediaProtocol::kH264, 4, 3), sink);
    EXPECT_EQ(builder_->created, (std::vector<std::string>{"4/video/H264", "4/video/H264"}));
    EXPECT_EQ(atSink_, (std::vector<std::string>{"control#2 after 0", "video#3 after 1"}));
    EXPECT_TRUE(log.Contains("No processing filter was built for SSRC [4], media type [video] and protocol [H264]"));
}

TEST_F(DemultiplexerFilterTest, TwoThreadsBringingTheFirstPayloadOfAStreamShareOnePipeline) {
    auto filter = MakeFilter();
    std::atomic<int> atSink{0};
    const pipeline::SharedPayloadSinkHandler sink([&atSink](pipeline::SharedPayloadFlow) { ++atSink; });
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&filter, &sink, &go, t] {
            while (!go.load()) {
            }
            for (uint64_t i = 0; i < 50; ++i) {
                filter->ApplyFilter(Make(MediaType::kVideo, MediaProtocol::kH264, i % 5, i), sink);
                if (t == 0 && i % 10 == 0) {
                    filter->ApplyFilter(Control(ControlPayloadType::kEndOfStream, 0, i), sink);
                }
            }
        });
    }
    go.store(true);
    for (auto& thread : threads) {
        thread.join();
    }
    std::vector<std::string> created = builder_->created;
    std::sort(created.begin(), created.end());
    EXPECT_EQ(created, (std::vector<std::string>{"0/video/H264", "1/video/H264", "2/video/H264", "3/video/H264",
                                                 "4/video/H264"}));
    EXPECT_EQ(atSink.load(), 4 * 50 + 5);
}

TEST_F(DemultiplexerFilterTest, AdMarkersGoToTheAncillaryPipeAndNeverOn) {
    {
        auto filter = MakeFilter();
        const auto sink = Sink();
        filter->ApplyFilter(Make(MediaType::kVideo, MediaProtocol::kH264, 3, 1), sink);
        filter->ApplyFilter(AdMarker(0), sink);
        EXPECT_EQ(atSink_.size(), 1u) << "without a pipe: dropped";
    }
    tavrin::test::ScratchDirectory directory("demultiplexer");
    const std::string path = directory.File("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    atSink_.clear();
    builder_->received.clear();
    auto filter = MakeFilter(path);
    const auto sink = Sink();
    filter->ApplyFilter(Make(MediaType::kVideo, MediaProtocol::kH264, 3, 1), sink);
    filter->ApplyFilter(AdMarker(0), sink);
    filter->ApplyFilter(AdMarker(0x10), sink);
    EXPECT_EQ(atSink_.size(), 1u);
    EXPECT_EQ(builder_->received.size(), 1u) << "not to the pipeline of its identifier either";

    // 184 bytes: 248 Base64 characters per record.
    std::string text;
    const std::string::size_type recordSize = std::string("SCTE-35\n248\n\n\n").size() + 248;
    ASSERT_TRUE(tavrin::test::WaitUntil([&text, reader, recordSize] {
        char chunk[1024];
        const ssize_t got = read(reader, chunk, sizeof(chunk));
        if (got > 0) {
            text.append(chunk, static_cast<size_t>(got));
        }
        return text.size() >= 2 * recordSize;
    }));
    EXPECT_EQ(text.substr(0, 12), "SCTE-35\n248\n");
    EXPECT_EQ(text.substr(12, 8), "AAECAwQF") << "the bytes after the header, from 0x00";
    EXPECT_EQ(text.substr(recordSize, 20), "SCTE-35\n248\nEBESExQV");
    filter.reset();
    close(reader);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
