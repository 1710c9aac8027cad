// The codec stage of video pipelines: which stage each protocol pair gets, its filters in order,
// its queue bound, and the pairs it refuses.
#include "Media/Video/VideoPipelineFiltersFactory.h"

#include "Media/NullPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/CodecFiltersFactory.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"

#include "Common/Generic/TrivialFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaProtocol;
using Filters = IPipelineFiltersFactory::Filters;
using Protocols = std::unordered_set<MediaProtocol>;
using NullConverters =
    generic::TrivialFactory<NullPayloadToNativeFrameConverterStrategy, IPayloadToNativeFrameConverterStrategy,
                            meta::TypeList<>, meta::TypeList<>>;

// Only the printed text before the first '[' is compared, so what a filter prints inside the
// brackets cannot break a match. Text without a bracket is kept whole, since find then gives npos.
// The names keep the filter order, and a stage without filters gives an empty list.
std::vector<std::string> Names(const Filters& filters) {
    std::vector<std::string> names;
    for (const auto& filter : filters) {
        std::ostringstream printed;
        filter->Print(&printed);
        names.push_back(printed.str().substr(0, printed.str().find('[')));
    }
    return names;
}

class VideoPipelineFiltersFactoryTest : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, so the thread filters are stopped while
    // services_ and threads_ still exist. Filters of other types fail the cast and are left alone.
    ~VideoPipelineFiltersFactoryTest() override {
        for (const auto& filters : built_) {
            for (const auto& filter : filters) {
                if (const auto thread =
                        std::dynamic_pointer_cast<pipeline::threading::ProducerConsumerThreadFilter>(filter)) {
                    thread->Stop();
                }
            }
        }
    }

    // Each call builds its own factory, so a test can choose the queue bound; without an override
    // the factory picks it. The factory is gone when Create returns, while the filters live on in
    // built_ until teardown stops their threads.
    Filters Create(MediaProtocol input, const Protocols& outputs,
                   const boost::optional<std::chrono::microseconds>& override = boost::none) {
        const VideoPipelineFiltersFactory factory(codecs_, bufferFactory_, payloadFactory_, threads_, time_, nullptr,
                                                  logger_, override, static_cast<HardwareAcceleratedDecodingMode>(0));
        // An exception from CreateCodecFilters leaves before push_back, so a refused pair adds
        // nothing to built_. The identifier 77 is what the refusal for an empty output set shows
        // as SSRC.
        built_.push_back(factory.CreateCodecFilters(input, outputs, pipeline::PayloadIdentifier(77)));
        return built_.back();
    }

    // Members are initialised in the order they are declared: codecs_ below takes the buffer
    // factory, payload factory, time provider and logger, so these four must stay above it.
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> time_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Video", boost::none, false);
    const std::shared_ptr<const CodecFiltersFactory> codecs_ = std::make_shared<CodecFiltersFactory>(
        bufferFactory_, payloadFactory_,
        std::make_shared<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>(time_), time_,
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, payloadFactory_, time_), nullptr,
        std::make_shared<NullConverters>(), nullptr, nullptr, nullptr, logger_);
    // Must stay above threads_, whose initialiser reads producerConsumerThreadFactory from it.
    tavrin::test::ThreadingTestServices services_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory> threads_ =
        std::make_shared<pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>(
            std::make_shared<const pipeline::PayloadWithSinkFactory>(), services_.producerConsumerThreadFactory);
    std::vector<Filters> built_;
};

// The name lists are compared whole, which pins both the filters and their order: adding, dropping
// or moving a filter in the factory means editing the lists here.
TEST_F(VideoPipelineFiltersFactoryTest, EachProtocolPairGetsItsStage) {
    // VP8 and VP9 input share this list. Like the encoding list it starts with PCTFilter, and the
    // rows using either one expect a queue size in the log; the conversion list has no such
    // filter.
    const std::vector<std::string> decoding{"PCTFilter",
                                            "VideoPayloadDefragmentizer",
                                            "VideoInfoGeneratingFilter",
                                            "KeyFrameLoggingFilter",
                                            "DropPayloadsWhileWaitingForKeyFrameFilter",
                                            "VpxVideoDecoder",
                                            "ThrottlingPayloadFilter",
                                            "PayloadSiftingImmutableFilter",
                                            "ColorSpaceConversionFilter",
                                            "FramesPerSecondDetectorFilter"};
    const std::vector<std::string> conversion{"PayloadLoggingFilter", "SequenceNumberDiscontinuityLogger",
                                              "ColorSpaceConversionFilter", "SequenceNumberDiscontinuityLogger"};
    const std::vector<std::string> encoding{"PCTFilter",
                                            "SequenceNumberDiscontinuityLogger",
                                            "PayloadSiftingImmutableFilter",
                                            "ColorSpaceConversionFilter",
                                            "FramesPerSecondDetectorFilter",
                                            "H264VideoEncoder",
                                            "PayloadLoggingFilter",
                                            "PacketsPerSecondMonitoringFilter",
                                            "KeyFrameLoggingFilter",
                                            "ThroughputLoggingPayloadFilter",
                                            "SequenceNumberDiscontinuityLogger",
                                            "H264PayloadFragmentizer",
                                            "SequenceNumberDiscontinuityLogger",
                                            "PayloadLoggingFilter"};
    // An empty names list means a stage without filters. warnings is the exact number of debug
    // assertions expected while the stage is built.
    struct Case {
        MediaProtocol input;
        Protocols outputs;
        std::vector<std::string> names;
        std::string info;
        size_t warnings;
    };
    // H264 to a set holding H264 and I420 needs no filters, because the input protocol itself is
    // acceptable; V210 to V210 is the same. VP9 to {I420, YUY2} drops YUY2 with one assertion and
    // then gets the I420 decoding stage. The decoding queue is reported as 2000000us, that is 2
    // seconds, the encoding queue as 33ms.
    const std::vector<Case> cases{
        {MediaProtocol::kH264, {MediaProtocol::kH264, MediaProtocol::kI420}, {}, "", 0},
        {MediaProtocol::kVp8, {MediaProtocol::kI420}, decoding, "Selected [2000000us] as queue size", 0},
        {MediaProtocol::kVp9, {MediaProtocol::kI420, MediaProtocol::kYuy2}, decoding, "Selected [2000000us]", 1},
        {MediaProtocol::kNv12, {MediaProtocol::kI420}, conversion, "", 0},
        {MediaProtocol::kV210, {MediaProtocol::kI420}, conversion, "", 0},
        {MediaProtocol::kV210, {MediaProtocol::kV210}, {}, "", 0},
        {MediaProtocol::kNv12, {MediaProtocol::kH264}, encoding, "Selected [33ms] as queue size", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.input);
        // Both observers are made anew for each case and before Create, so they see what this
        // build reports and nothing from the case before it.
        tavrin::test::CapturingLogSink log;
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_EQ(Names(Create(c.input, c.outputs)), c.names);
        EXPECT_EQ(expected.Count(), c.warnings);
        // The total alone would accept any single assertion; this ties it to the removal of YUY2.
        if (c.warnings != 0) {
            EXPECT_EQ(expected.CountContaining("Removing unsupported protocol [YUY2] from pipeline output protocols"),
                      1U);
        }
        if (!c.info.empty()) {
            EXPECT_TRUE(log.Contains(c.info)) << c.info;
        }
    }
}

TEST_F(VideoPipelineFiltersFactoryTest, AnOverrideBoundsTheEncodingQueue) {
    tavrin::test::CapturingLogSink log;
    // 50000 microseconds are printed as 50ms, in place of the 33ms that the table above expects
    // without an override.
    const auto filters = Create(MediaProtocol::kNv12, {MediaProtocol::kVp8}, std::chrono::microseconds(50000));
    EXPECT_TRUE(log.Contains("Selected [50ms] as queue size for dispatcher thread filter"));
    // Positions 5 and 11 are those of the encoder and the fragmentizer in the encoding list above,
    // counted from zero with PCTFilter at 0. A filter added before them shifts both.
    EXPECT_EQ(Names(filters)[5], "VpxVideoEncoder");
    EXPECT_EQ(Names(filters)[11], "VideoPayloadFragmentizer");
}

TEST_F(VideoPipelineFiltersFactoryTest, RefusesPairsNoStageServes) {
    struct Case {
        MediaProtocol input;
        Protocols outputs;
        std::string text;
    };
    // The refusals are of three kinds: an encoded input with no usable output, a raw input with an
    // empty or unsuitable output set, and an input that has no stage at all. YUY2 is of the last
    // kind.
    const std::vector<Case> cases{
        {MediaProtocol::kH264, {MediaProtocol::kYuy2}, "No supported output protocols among [YUY2]"},
        {MediaProtocol::kVp9, {MediaProtocol::kBgra}, "No supported output protocols among [BGRA]"},
        {MediaProtocol::kNv12,
         {},
         "For encoding, at least one acceptable output protocol must be specified. Input protocol: [NV12], SSRC: [77]"},
        {MediaProtocol::kNv12, {MediaProtocol::kMp2t}, "Conversion from [NV12] to [MP2T] is not supported"},
        {MediaProtocol::kYuy2, {MediaProtocol::kI420}, "Input protocol [YUY2] is not supported"},
        {MediaProtocol::kOpus, {MediaProtocol::kI420}, "Input protocol [opus] is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        tavrin::test::ExpectedDebugAssertions expected;
        try {
            Create(c.input, c.outputs);
            // Without this a pair that is accepted would pass silently. An exception of another
            // type is not caught here and ends the test with the remaining cases unrun.
            ADD_FAILURE() << "no exception";
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find(c.text), std::string::npos) << exception.what();
        }
    }
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
