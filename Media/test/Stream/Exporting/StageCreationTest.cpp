/*
 * Checks what creating an export stage does when its options or input stream are refused, and how
 * stages are copied from and numbered. The refusals run as a table: each row holds a callable that
 * provokes one failure on a fresh set of services, plus the exception kind and text expected from
 * it, and a single parameterised body judges them alike. Two small helpers supply the input
 * streams that the shared services do not offer ready-made. Separate tests then call the
 * description copy directly and drive object registries built over three of the stage factories.
 */
#include "Common/Generic/ObjectRegistry.h"
#include "Common/System/TavrinException.h"
#include "Media/ProcessedStreamException.h"
#include "StageTestServices.h"
#include "Stream/Exporting/StageHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// No stream in these cases is created with this SSRC; they use 3, 5 and 6. The expected texts
// spell the number out as [999999], so the constant and those strings must change together.
constexpr uint32_t kStageCreationUnknownStream = 999999;

// Selects how strictly a row is judged. For kProcessedStream the text must close the message and
// follow a line number; for kCheck it is enough that the text occurs somewhere in a
// TavrinException.
enum class StageCreationFailure { kProcessedStream, kCheck };

// One row of the failure table. The callable must throw by itself: it returns nothing, so whatever
// a factory hands back is dropped and a row that creates its stage without an exception fails the
// test.
struct StageCreationCase {
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only letters and digits.
    const char* name;
    // Creates the stage on the services, on a stream made by the case when it needs one.
    std::function<void(StageTestServices&)> create;
    // Compared with the handler that caught the exception, so a right text thrown as the wrong
    // type still fails.
    StageCreationFailure kind;
    // Matched literally, including the printed options. Adding an option to a stage, or changing
    // how one prints or its default, changes the rows that quote the full options.
    std::string text;
};

// A stream whose only payload type has no rtpmap line, so no clock rate is known.
std::shared_ptr<webrtc::IStreamOrigin> CreateInputWithoutClockRate(StageTestServices& services) {
    // Payload type 96 lies in the dynamic range, which has no predefined codec or rate, so leaving
    // out the rtpmap really leaves the clock rate unknown. The SSRC 5 reappears in the text
    // expected by the splicer row.
    return services.streams.streamManager->CreateStream(
        services.streams.Read(webrtc::test::StreamTestServices::SessionLines() +
                              "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=ssrc:5 cname:stage-test\n"));
}

// A registered VP8 video stream.
std::shared_ptr<webrtc::IStreamOrigin> CreateVp8Input(StageTestServices& services) {
    // The stream is well described and can be looked up; only its codec is unwelcome. That takes a
    // packager past its lookup and on to the protocol check.
    return services.streams.streamManager->CreateStream(services.streams.Read(
        webrtc::test::StreamTestServices::SessionLines() +
        "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 VP8/90000\na=ssrc:6 cname:stage-test\n"));
}

// Holds no state of its own: the services are built inside the test body, so rows cannot see each
// other's streams and many of them can reuse SSRC 3.
class StageCreationFailureTest : public ::testing::TestWithParam<StageCreationCase> {};

// Each failure is thrown with the stage's text; option and lookup failures as ProcessedStreamException
// naming the failing operation and its line, description checks as TavrinException.
TEST_P(StageCreationFailureTest, ThrowsTheStageText) {
    const auto& testCase = GetParam();
    StageTestServices services;
    std::string text;
    bool processedStream = false;
    try {
        testCase.create(services);
        // FAIL records the failure and returns from the test body, so the expectations after the
        // handlers are not run on an empty text.
        FAIL() << "no exception";
    } catch (const ProcessedStreamException& exception) {
        // This handler stands first, so the flag is set for a ProcessedStreamException even where
        // the handler below could take it as well.
        processedStream = true;
        text = exception.what();
    } catch (const system::TavrinException& exception) {
        text = exception.what();
    }
    EXPECT_EQ(processedStream, testCase.kind == StageCreationFailure::kProcessedStream);
    EXPECT_THAT(text, HasSubstr(testCase.text));
    if (testCase.kind == StageCreationFailure::kProcessedStream) {
        // The line number itself is left open, so moving code within a stage does not break the
        // rows.
        EXPECT_THAT(text, HasSubstr(", line "));
        // Stricter than the substring check above: nothing may follow the stage's text, so the
        // operation and line have to come before it.
        EXPECT_THAT(text, EndsWith(testCase.text));
    }
}

// The last argument turns each row's name into the test name; without it the tests would be
// numbered, and inserting a row would shift the names of those after it.
INSTANTIATE_TEST_SUITE_P(
    Stages, StageCreationFailureTest,
    ::testing::Values(
        StageCreationCase{"ImporterWithAnotherProtocol",
                          [](StageTestServices& services) {
                              IImporter::Options options;
                              // Only the protocol departs from the defaults; the other two values
                              // in the expected text, Automatic and 0, are the importer's
                              // defaults.
                              options.protocol = pipeline::MediaProtocol::kH264;
                              services.MakeImporterFactory()->Create(options);
                          },
                          StageCreationFailure::kProcessedStream,
                          "Invalid options passed into ImporterFactory: IImporter::Options[protocol=H264, "
                          "lastPacketInSegmentFlaggingStrategy=Automatic, autoStartOnEnqueue=0]"},
        StageCreationCase{"PackagerWithAnotherProtocol",
                          [](StageTestServices& services) {
                              IPackager::Options options;
                              options.protocol = pipeline::MediaProtocol::kH264;
                              // A value set by hand shows that the message prints the caller's
                              // options and their unit: 2000000 microseconds appear as 2000000us.
                              options.keyframeRequestPeriod = std::chrono::microseconds(2000000);
                              services.MakePackagerFactory()->Create(services.CreateVideoInput(3)->GetStreamId(),
                                                                     options);
                          },
                          StageCreationFailure::kProcessedStream,
                          "Invalid options passed into PackagerFactory: IPackager::Options[protocol=H264, "
                          "keyframeRequestPeriod=2000000us]"},
        StageCreationCase{"PackagerOnUnknownStream",
                          [](StageTestServices& services) {
                              // The options are left at their defaults so that the lookup is what
                              // fails, not the options check of the row before.
                              services.MakePackagerFactory()->Create(
                                  protocol::rtp::StreamIdentifier(kStageCreationUnknownStream), {});
                          },
                          StageCreationFailure::kProcessedStream, "Couldn't get packager input stream ID [999999]"},
        StageCreationCase{"PackagerOnAVp8Stream",
                          [](StageTestServices& services) {
                              services.MakePackagerFactory()->Create(CreateVp8Input(services)->GetStreamId(), {});
                          },
                          StageCreationFailure::kProcessedStream,
                          "Unsupported media protocol for packager input stream: [VP8]"},
        StageCreationCase{"MuxerWithOneInput",
                          [](StageTestServices& services) {
                              IMuxer::Options options;
                              // Two things are wrong here, the single input and the protocol, yet
                              // the expected text reports the count. This pins that the number of
                              // inputs is judged before the protocol.
                              options.protocol = pipeline::MediaProtocol::kH264;
                              services.MakeMuxerFactory()->Create({services.CreateVideoInput(3)->GetStreamId()},
                                                                  options);
                          },
                          StageCreationFailure::kProcessedStream,
                          "Muxer was initialized with [1] streams; should be 2, IMuxer::Options[protocol=H264]"},
        StageCreationCase{"MuxerOfAnotherProtocol",
                          [](StageTestServices& services) {
                              IMuxer::Options options;
                              options.protocol = pipeline::MediaProtocol::kH264;
                              const auto input = services.CreateVideoInput(3)->GetStreamId();
                              // The same identifier is passed twice: that satisfies the count of
                              // 2, and the duplicate is not what gets reported, so the protocol
                              // check is reached.
                              services.MakeMuxerFactory()->Create({input, input}, options);
                          },
                          StageCreationFailure::kProcessedStream, "Unsupported mediaProtocol [H264]"},
        StageCreationCase{"MuxerWithAnUnknownSecondInput",
                          [](StageTestServices& services) {
                              // The first input exists, so the message has to name the second one;
                              // a lookup that reported the wrong input would show [3] instead of
                              // [999999].
                              services.MakeMuxerFactory()->Create(
                                  {services.CreateVideoInput(3)->GetStreamId(),
                                   protocol::rtp::StreamIdentifier(kStageCreationUnknownStream)},
                                  {});
                          },
                          StageCreationFailure::kProcessedStream, "Couldn't get muxer input stream [999999]"},
        StageCreationCase{"PreRollDecoderOfOpus",
                          [](StageTestServices& services) {
                              IPreRollDecoder::Options options;
                              // The input stream is a valid one, so the refusal comes from the
                              // options alone. The message gives the reason first and then all the
                              // options, with the protocol printed in lower case as opus.
                              options.inputProtocol = pipeline::MediaProtocol::kOpus;
                              services.MakePreRollDecoderFactory()->Create(services.CreateVideoInput(3)->GetStreamId(),
                                                                           options);
                          },
                          StageCreationFailure::kProcessedStream,
                          "Options validation failed: Unsupported input protocol [opus]. Full options: "
                          "[IPreRollDecoder::Options[inputProtocol=opus, alwaysPreDecode=0, "
                          "resetVideoDecoderIfNecessaryWhenAppIsBackgrounding=0, "
                          "hardwareAcceleratedDecodingMode=Automatic]]"},
        StageCreationCase{"PreRollDecoderOnUnknownStream",
                          [](StageTestServices& services) {
                              services.MakePreRollDecoderFactory()->Create(
                                  protocol::rtp::StreamIdentifier(kStageCreationUnknownStream), {});
                          },
                          StageCreationFailure::kProcessedStream,
                          "Could not get pre-roll decoder input stream ID [999999]"},
        StageCreationCase{"DemuxerWithThreeMediaTypes",
                          [](StageTestServices& services) {
                              IDemuxer::Options options;
                              // Video is listed twice on purpose: the check counts entries, not
                              // distinct types, so {video, audio, video} is reported as 3 rather
                              // than 2.
                              options.outputMediaTypes = {pipeline::MediaType::kVideo, pipeline::MediaType::kAudio,
                                                          pipeline::MediaType::kVideo};
                              services.MakeDemuxerFactory()->Create(services.CreateVideoInput(3)->GetStreamId(),
                                                                    options);
                          },
                          StageCreationFailure::kProcessedStream,
                          "Number of output media types must be either 1 or 2, found [3] in [IDemuxer::Options["
                          "protocol=MP2T, outputMediaTypes={video, audio, video}, "
                          "enableThreadAsserterInDemuxerFilter=0]]"},
        StageCreationCase{"DemuxerWithNoMediaType",
                          [](StageTestServices& services) {
                              // Default options carry an empty list of output types, so a demuxer
                              // cannot be created from them: the caller has to name one or two.
                              services.MakeDemuxerFactory()->Create(services.CreateVideoInput(3)->GetStreamId(), {});
                          },
                          StageCreationFailure::kProcessedStream,
                          "Number of output media types must be either 1 or 2, found [0] in [IDemuxer::Options["
                          "protocol=MP2T, outputMediaTypes={}, enableThreadAsserterInDemuxerFilter=0]]"},
        StageCreationCase{"DemuxerWithATextOutput",
                          [](StageTestServices& services) {
                              IDemuxer::Options options;
                              // One entry passes the count check, which leaves the type itself to
                              // be refused.
                              options.outputMediaTypes = {pipeline::MediaType::kText};
                              services.MakeDemuxerFactory()->Create(services.CreateVideoInput(3)->GetStreamId(),
                                                                    options);
                          },
                          StageCreationFailure::kProcessedStream, "Unsupported output media type [text]"},
        StageCreationCase{"DemuxerOfAnotherProtocol",
                          [](StageTestServices& services) {
                              IDemuxer::Options options;
                              options.protocol = pipeline::MediaProtocol::kH264;
                              // A valid output type is needed here, since an empty list would be
                              // refused for its count and hide the protocol failure.
                              options.outputMediaTypes = {pipeline::MediaType::kVideo};
                              services.MakeDemuxerFactory()->Create(services.CreateVideoInput(3)->GetStreamId(),
                                                                    options);
                          },
                          StageCreationFailure::kProcessedStream, "Unsupported mediaProtocol [H264]"},
        StageCreationCase{"DemuxerOnUnknownStream",
                          [](StageTestServices& services) {
                              IDemuxer::Options options;
                              // Set for the same reason as in the row above: with the default
                              // empty list the expected lookup failure would not be the one
                              // reported.
                              options.outputMediaTypes = {pipeline::MediaType::kVideo};
                              services.MakeDemuxerFactory()->Create(
                                  protocol::rtp::StreamIdentifier(kStageCreationUnknownStream), options);
                          },
                          StageCreationFailure::kProcessedStream, "Could not get demuxer input stream [999999]"},
        StageCreationCase{
            "DepackagerWithTwoOutputs",
            [](StageTestServices& services) {
                IDepackager::Options options;
                // Both protocols are accepted on their own in other rows or tests, so it is their
                // number that is refused. The list prints without braces, unlike the demuxer's
                // media types.
                options.outputProtocols = {pipeline::MediaProtocol::kH264, pipeline::MediaProtocol::kOpus};
                services.MakeDepackagerFactory()->Create(services.CreateVideoInput(3)->GetStreamId(), options);
            },
            StageCreationFailure::kProcessedStream,
            "Options validation failed: Expected exactly one output protocol. Full options: "
            "[IDepackager::Options[inputProtocol=MP2T, outputProtocols=H264, opus, "
            "enableTimeStampSplicing=0, enableReordering=0]]"},
        StageCreationCase{"DepackagerToVp8",
                          [](StageTestServices& services) {
                              IDepackager::Options options;
                              // A single output gets past the count check, so the text names the
                              // unsupported protocol instead.
                              options.outputProtocols = {pipeline::MediaProtocol::kVp8};
                              services.MakeDepackagerFactory()->Create(services.CreateVideoInput(3)->GetStreamId(),
                                                                       options);
                          },
                          StageCreationFailure::kProcessedStream,
                          "Options validation failed: Unsupported output protocol [VP8]. Full options: "
                          "[IDepackager::Options[inputProtocol=MP2T, outputProtocols=VP8, "
                          "enableTimeStampSplicing=0, enableReordering=0]]"},
        StageCreationCase{"DepackagerOnAnH264Stream",
                          [](StageTestServices& services) {
                              IDepackager::Options options;
                              // The options are valid and the stream exists. What fails is the
                              // match between the two: the default input protocol is MP2T, while
                              // the stream carries H264.
                              options.outputProtocols = {pipeline::MediaProtocol::kH264};
                              services.MakeDepackagerFactory()->Create(services.CreateVideoInput(3)->GetStreamId(),
                                                                       options);
                          },
                          StageCreationFailure::kProcessedStream,
                          "Unexpected media protocol for depackager input stream: [H264]. Expected [MP2T]"},
        StageCreationCase{"DepackagerOnUnknownStream",
                          [](StageTestServices& services) {
                              IDepackager::Options options;
                              options.outputProtocols = {pipeline::MediaProtocol::kMp4aLatm};
                              services.MakeDepackagerFactory()->Create(
                                  protocol::rtp::StreamIdentifier(kStageCreationUnknownStream), options);
                          },
                          StageCreationFailure::kProcessedStream, "Couldn't get depackager input stream ID [999999]"},
        StageCreationCase{"RateRegulatorOnUnknownStream",
                          [](StageTestServices& services) {
                              services.MakeRateRegulatorFactory()->Create(
                                  protocol::rtp::StreamIdentifier(kStageCreationUnknownStream), {});
                          },
                          StageCreationFailure::kProcessedStream,
                          "Couldn't get RateRegulator input stream ID [999999]"},
        StageCreationCase{"FlaggerOnUnknownStream",
                          [](StageTestServices& services) {
                              // The wording differs between stages, "Could not" here and
                              // "Couldn't" for the regulator and packager, and the rows pin each
                              // one as it is.
                              services.MakePrePostRollFlaggerFactory()->Create(
                                  protocol::rtp::StreamIdentifier(kStageCreationUnknownStream), {});
                          },
                          StageCreationFailure::kProcessedStream,
                          "Could not get pre-post roll flagger input stream ID [999999]"},
        StageCreationCase{"SplicerOnUnknownStream",
                          [](StageTestServices& services) {
                              services.MakeTimeStampSplicerFactory()->Create(
                                  protocol::rtp::StreamIdentifier(kStageCreationUnknownStream), {});
                          },
                          StageCreationFailure::kProcessedStream,
                          "Could not get timestamp splicer input stream ID [999999]"},
        StageCreationCase{"SplicerWithoutClockRate",
                          [](StageTestServices& services) {
                              // The stream exists, unlike in the row before, so the lookup
                              // succeeds and the missing rtpmap is what stops the splicer.
                              services.MakeTimeStampSplicerFactory()->Create(
                                  CreateInputWithoutClockRate(services)->GetStreamId(), {});
                          },
                          StageCreationFailure::kProcessedStream,
                          "Timestamp splicer input stream with SSRC [5] does not contain any clock rate information"}),
    [](const ::testing::TestParamInfo<StageCreationCase>& info) { return std::string(info.param.name); });

// The copied description of the stages that keep their input's: the stream layer takes no stream of
// two sections, so the check is met only by a description handed in directly.
TEST(StageDescriptionTest, CopyReplacesTheSsrcAndRefusesOtherThanOneSection) {
    StageTestServices services;
    const auto input = services.CreateVideoInput(31);
    // The new SSRC is above 2147483647, the largest signed 32-bit value, so a copy that passed it
    // through a signed type would print a negative number and fail the check below.
    const auto copy = StageHelper::CopyDescriptionWithSsrc(*services.sdpBuilders, *services.sdpAdjuster,
                                                           input->GetSdp(), 4000000000u);
    std::string text;
    ASSERT_TRUE(services.sdpStrings->TryToString(*copy, &text));
    // The cname is the input's own: the number is replaced while the attribute's remaining text is
    // kept.
    EXPECT_THAT(text, HasSubstr("a=ssrc:4000000000 cname:stage-test"));
    EXPECT_THAT(text, HasSubstr("a=rtpmap:96 H264/90000"));
    // The trailing space ends the number, so the pattern matches SSRC 31 exactly and not a longer
    // one that begins with 31.
    EXPECT_THAT(text, ::testing::Not(HasSubstr("a=ssrc:31 ")));
    try {
        // The SSRC 1 plays no part in the result, since the call is expected to throw over the
        // section count of 2.
        StageHelper::CopyDescriptionWithSsrc(*services.sdpBuilders, *services.sdpAdjuster,
                                             services.streams.TwoSectionSdp(), 1);
        FAIL() << "no exception";
    } catch (const system::TavrinException& exception) {
        EXPECT_THAT(exception.what(), HasSubstr("Expected input stream SDP to have 1 media, actual count: [2]"));
    }
}

// A registry over a stage factory numbers its stages from 1 and finds and releases them by number.
TEST(StageRegistryTest, NumbersStagesFromOne) {
    StageTestServices services;
    generic::ObjectRegistry<RateRegulatorFactory, RateRegulatorFactory::CreationArguments> registry(
        services.MakeRateRegulatorFactory());
    const auto input = services.CreateVideoInput(31);
    // CreateObject takes the arguments of the factory's Create and returns a pair: the number
    // given to the stage, then the stage.
    const auto first = registry.CreateObject(input->GetStreamId(), IRateRegulator::Options());
    const auto second = registry.CreateObject(input->GetStreamId(), IRateRegulator::Options());
    EXPECT_EQ(first.first.GetValue(), 1u);
    EXPECT_EQ(second.first.GetValue(), 2u);
    // Both regulators read the same input, yet each must publish on an output stream of its own.
    EXPECT_NE(first.second->GetOutputStream()->GetStreamId(), second.second->GetOutputStream()->GetStreamId());
    EXPECT_TRUE(registry.IsObjectWithIdentifierPresent(first.first));
    // Deletion goes by number and reports success; the check after it shows that the number is no
    // longer found.
    EXPECT_TRUE(registry.TryDeleteObject(first.first));
    EXPECT_FALSE(registry.IsObjectWithIdentifierPresent(first.first));

    // Each registry counts for itself: the importers start at 1 again although the regulators'
    // registry has already given out 1 and 2.
    generic::ObjectRegistry<ImporterFactory, ImporterFactory::CreationArguments> importers(
        services.MakeImporterFactory());
    EXPECT_EQ(importers.CreateObject(IImporter::Options()).first.GetValue(), 1u);
    generic::ObjectRegistry<PackagerFactory, PackagerFactory::CreationArguments> packagers(
        services.MakePackagerFactory());
    // The packager joins the input that the regulators were created on, so one stream can feed
    // stages of different kinds.
    EXPECT_EQ(packagers.CreateObject(input->GetStreamId(), IPackager::Options()).first.GetValue(), 1u);
}

}  // namespace
}  // namespace test
}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
