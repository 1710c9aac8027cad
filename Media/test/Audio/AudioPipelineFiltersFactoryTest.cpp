// The codec stage of audio pipelines: the chain each protocol pair gets, in order, with and without
// the "Audio" thread, the settings that reach the converter and the Opus encoder, and the pairs and
// settings it refuses or reports.
#include "AudioChainTestServices.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "OpusTestStreams.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace {

using pipeline::MediaProtocol;
using Filters = IPipelineFiltersFactory::Filters;
using Protocols = std::unordered_set<MediaProtocol>;

// Filters are known here only by their interface, so their printed text is what identifies them.
std::string Printed(const pipeline::ISharedPayloadFilter& filter) {
    std::ostringstream printed;
    filter.Print(&printed);
    return printed.str();
}

// Class names, with the converter's settings in full.
std::vector<std::string> Names(const Filters& filters) {
    std::vector<std::string> names;
    for (const auto& filter : filters) {
        // Each filter's text is cut at its first '[' or '=', whichever comes first, since the
        // styles differ and most settings do not matter to the chain's shape. The converter keeps
        // its full text, because its settings are what distinguishes one chain's conversion from
        // another's.
        const std::string printed = Printed(*filter);
        names.push_back(printed.rfind("Convert[", 0) == 0 ? printed : printed.substr(0, printed.find_first_of("[=")));
    }
    return names;
}

class AudioPipelineFiltersFactoryTest : public ::testing::Test {
protected:
    // Builds a new factory for each call, so no state carries over between cases. The fixed SSRC
    // 77 is the one that the expected error and log texts contain.
    Filters Create(MediaProtocol input, const Protocols& outputs, bool useDispatcher = true) {
        // The chain goes through Keep before the caller sees it, as do the chains that tests build
        // directly.
        return services_.Keep(
            services_.Factory(useDispatcher)->CreateCodecFilters(input, outputs, pipeline::PayloadIdentifier(77)));
    }

    test::AudioChainTestServices services_;
};

TEST_F(AudioPipelineFiltersFactoryTest, EachProtocolPairGetsItsChain) {
    // The filter that moves payloads to the dispatcher thread; where it appears in a chain is part
    // of what the table checks.
    const std::string d = "PCTFilter";
    const std::string toPcm = "Convert[protocol=PCM;]";
    // G.711 carries one channel at 8 kHz.
    const std::string toUlaw = "Convert[protocol=PCM;channels=kMono;rate=8000;]";
    // Expected where linear PCM goes to Opus: any of the five listed rates may stay, and 48000 is
    // the target otherwise. The u-law to Opus chain uses the plain toPcm conversion instead.
    const std::string toOpusRates = "Convert[protocol=PCM;rate=48000;acceptable=48000,24000,16000,12000,8000,;]";
    // Both chains are spelled out because turning the thread off is not the same as removing one
    // entry: the Opus decoding chains also lose RequeueRequestHandlingFilter.
    struct Case {
        MediaProtocol input;
        MediaProtocol output;
        std::vector<std::string> withDispatcher;
        std::vector<std::string> withoutDispatcher;
    };
    // Opus, AAC and u-law passed on in their own format need no filter, not even the thread. PCM
    // to PCM is different: it is still converted and cut into frames. The thread also has no fixed
    // place: u-law input to Opus is made linear first and only then changes threads, and
    // conversions between uncompressed formats have no thread at all.
    const std::vector<Case> cases = {
        {MediaProtocol::kOpus, MediaProtocol::kOpus, {}, {}},
        {MediaProtocol::kOpus,
         MediaProtocol::kPcm,
         {d, "AudioInfoGeneratingFilter", "PayloadWithInvalidRtpTimeStampRejectingFilter",
          "RequeueRequestHandlingFilter", "OpusAudioDecoder"},
         {"AudioInfoGeneratingFilter", "PayloadWithInvalidRtpTimeStampRejectingFilter", "OpusAudioDecoder"}},
        {MediaProtocol::kOpus,
         MediaProtocol::kPcmu,
         {d, "AudioInfoGeneratingFilter", "PayloadWithInvalidRtpTimeStampRejectingFilter",
          "RequeueRequestHandlingFilter", "OpusAudioDecoder", toUlaw, "LinearToUlawPcmConversionFilter"},
         {"AudioInfoGeneratingFilter", "PayloadWithInvalidRtpTimeStampRejectingFilter", "OpusAudioDecoder", toUlaw,
          "LinearToUlawPcmConversionFilter"}},
        {MediaProtocol::kMp4aLatm, MediaProtocol::kMp4aLatm, {}, {}},
        {MediaProtocol::kMp4aLatm, MediaProtocol::kPcm, {d, "AacAudioDecoder"}, {"AacAudioDecoder"}},
        {MediaProtocol::kMp4aLatm,
         MediaProtocol::kPcmu,
         {d, "AacAudioDecoder", toUlaw, "LinearToUlawPcmConversionFilter"},
         {"AacAudioDecoder", toUlaw, "LinearToUlawPcmConversionFilter"}},
        {MediaProtocol::kPcm, MediaProtocol::kPcm, {toPcm, "AudioSampleSizeFilter"}, {toPcm, "AudioSampleSizeFilter"}},
        {MediaProtocol::kPcmFloat,
         MediaProtocol::kPcmFloat,
         {"Convert[protocol=PCMFloat;]", "AudioSampleSizeFilter"},
         {"Convert[protocol=PCMFloat;]", "AudioSampleSizeFilter"}},
        {MediaProtocol::kPcmFloat,
         MediaProtocol::kPcmu,
         {toUlaw, "LinearToUlawPcmConversionFilter"},
         {toUlaw, "LinearToUlawPcmConversionFilter"}},
        {MediaProtocol::kPcm,
         MediaProtocol::kOpus,
         {d, "OverlapHandlingFilter", "GapHandlingFilter", toOpusRates, "AudioSampleSizeFilter", "OpusAudioEncoder"},
         {"OverlapHandlingFilter", "GapHandlingFilter", toOpusRates, "AudioSampleSizeFilter", "OpusAudioEncoder"}},
        {MediaProtocol::kPcmu,
         MediaProtocol::kOpus,
         {"UlawToLinearPcmConversionFilter", d, toPcm, "AudioSampleSizeFilter", "OpusAudioEncoder"},
         {"UlawToLinearPcmConversionFilter", toPcm, "AudioSampleSizeFilter", "OpusAudioEncoder"}},
        {MediaProtocol::kPcmu, MediaProtocol::kPcmu, {}, {}},
        {MediaProtocol::kPcmu,
         MediaProtocol::kPcm,
         {"UlawToLinearPcmConversionFilter"},
         {"UlawToLinearPcmConversionFilter"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.input << " to " << c.output);
        // A new sink for each case, so a line logged by an earlier case cannot satisfy the checks
        // of this one.
        tavrin::test::CapturingLogSink log;
        EXPECT_EQ(Names(Create(c.input, {c.output})), c.withDispatcher);
        // Two seconds is the default bound when no override is given.
        EXPECT_TRUE(log.Contains("Selected [2000000us] as queue size for dispatcher thread filter"))
            << "also for chains without the thread";
        // With a single output there is nothing to select from, so the selection message must not
        // appear.
        EXPECT_FALSE(log.Contains("from list of acceptable output protocols"));
        // Runs after the log checks, so those speak only for the factory that uses the dispatcher.
        EXPECT_EQ(Names(Create(c.input, {c.output}, false)), c.withoutDispatcher);
    }
}

TEST_F(AudioPipelineFiltersFactoryTest, TheThreadIsTaggedAudioAndItsQueueBoundCanBeOverridden) {
    tavrin::test::CapturingLogSink log;
    // The second factory argument is the queue bound, here half a second in place of the default
    // two seconds.
    const auto filters = services_.Keep(
        services_.Factory(true, std::chrono::microseconds(500000))
            ->CreateCodecFilters(MediaProtocol::kOpus, {MediaProtocol::kPcm}, pipeline::PayloadIdentifier(1)));
    EXPECT_TRUE(log.Contains("Selected [500000us] as queue size for dispatcher thread filter"));
    // Guards the index below: an empty chain would otherwise be read out of bounds.
    ASSERT_FALSE(filters.empty());
    // In the Opus to PCM chain the thread filter comes first, so its text must carry the tag.
    EXPECT_NE(Printed(*filters[0]).find("Audio"), std::string::npos) << Printed(*filters[0]);
}

TEST_F(AudioPipelineFiltersFactoryTest, RefusesEmptyOutputsAndProtocolsWithoutAChain) {
    // Each text is only a part of the expected message. The first case spells out its message with
    // protocol and SSRC, while the second checks just the wording that it has in common with the
    // first.
    struct Case {
        MediaProtocol input;
        Protocols outputs;
        std::string text;
    };
    // Which protocol the message names shows which check failed. PCMA is refused as input even
    // when the output is PCMA too, so equal protocols alone do not earn an empty chain. Opus,
    // u-law, AAC and PCM are accepted as input, and there it is the output that is refused.
    const std::vector<Case> cases = {
        {MediaProtocol::kPcm,
         {},
         "For encoding, at least one acceptable output protocol must be specified. Input protocol: [PCM], SSRC: [77]"},
        {MediaProtocol::kOpus, {}, "at least one acceptable output protocol must be specified"},
        {MediaProtocol::kPcma, {MediaProtocol::kPcm}, "Input protocol [PCMA] is not supported"},
        {MediaProtocol::kVorbis, {MediaProtocol::kPcm}, "Input protocol [vorbis] is not supported"},
        {MediaProtocol::kPcmD, {MediaProtocol::kOpus}, "Input protocol [PCM-D] is not supported"},
        {MediaProtocol::kPcma, {MediaProtocol::kPcma}, "Input protocol [PCMA]"},
        {MediaProtocol::kOpus, {MediaProtocol::kPcmFloat}, "Output protocol [PCMFloat] is not supported"},
        {MediaProtocol::kPcmu, {MediaProtocol::kPcmFloat}, "Output protocol [PCMFloat] is not supported"},
        {MediaProtocol::kMp4aLatm, {MediaProtocol::kOpus}, "Output protocol [opus] is not supported"},
        {MediaProtocol::kPcm, {MediaProtocol::kMp4aLatm}, "Output protocol [MP4A-LATM] is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A missing exception is reported by hand, since the message has to be inspected and a
        // plain EXPECT_THROW would not give access to it. An exception of another type is not
        // caught here and fails the test.
        try {
            Create(c.input, c.outputs);
            ADD_FAILURE() << "no failure";
        } catch (const system::TavrinException& error) {
            EXPECT_NE(std::string(error.what()).find(c.text), std::string::npos) << error.what();
        }
    }
}

TEST_F(AudioPipelineFiltersFactoryTest, ConcealmentWithoutPipelineParametersIsRefused) {
    // The last argument leaves out the pipeline parameters. Creating the factory still succeeds;
    // the refusal comes only when a chain that needs them is requested.
    const auto factory = services_.Factory(true, boost::none, boost::none, 48000, boost::none, false);
    EXPECT_THROW(
        factory->CreateCodecFilters(MediaProtocol::kOpus, {MediaProtocol::kPcm}, pipeline::PayloadIdentifier(5)),
        system::TavrinException);
    // The same pair without the dispatcher. This chain has no RequeueRequestHandlingFilter, and
    // with it goes the need for parameters.
    const auto withoutThread = services_.Factory(false, boost::none, boost::none, 48000, boost::none, false);
    EXPECT_EQ(Names(services_.Keep(withoutThread->CreateCodecFilters(MediaProtocol::kOpus, {MediaProtocol::kPcm},
                                                                     pipeline::PayloadIdentifier(5)))),
              (std::vector<std::string>{"AudioInfoGeneratingFilter", "PayloadWithInvalidRtpTimeStampRejectingFilter",
                                        "OpusAudioDecoder"}))
        << "no concealment trigger, no parameters needed";
    // The very factory that refused to decode can still encode. Six is the full chain with the
    // thread: dispatcher, overlap handling, gap handling, conversion, framing and the encoder.
    EXPECT_EQ(Names(services_.Keep(factory->CreateCodecFilters(MediaProtocol::kPcm, {MediaProtocol::kOpus},
                                                               pipeline::PayloadIdentifier(5))))
                  .size(),
              6u)
        << "encoding needs none";
}

TEST_F(AudioPipelineFiltersFactoryTest, SeveralOutputsAreLoggedAndTheFirstIsTaken) {
    tavrin::test::CapturingLogSink log;
    // An unordered set has no specified iteration order, so the test must not assume which of the
    // two is chosen.
    const Protocols outputs = {MediaProtocol::kPcm, MediaProtocol::kPcmu};
    const auto filters = Create(MediaProtocol::kOpus, outputs);
    // Read from the same set that was passed by reference to the factory, so the expectation
    // follows the order that the factory sees.
    const MediaProtocol first = *outputs.begin();
    std::ostringstream expected;
    expected << "Selected [" << first << "] from list of acceptable output protocols [";
    // The expected text stops at the opening bracket, which leaves the order of the listed
    // protocols open. The end of the message is checked separately.
    EXPECT_TRUE(log.Contains(expected.str()));
    EXPECT_TRUE(log.Contains(". Input protocol: [opus], SSRC: [77]"));
    // The last filter reveals the choice: PCM ends with the decoder itself, while u-law needs a
    // further conversion behind it.
    EXPECT_EQ(Names(filters).back(),
              first == MediaProtocol::kPcm ? "OpusAudioDecoder" : "LinearToUlawPcmConversionFilter");
}

TEST_F(AudioPipelineFiltersFactoryTest, FecAndBitRateReachOnlyTheOpusEncoder) {
    // One factory with 25 percent redundancy and 32000 bits per second serves all three outputs,
    // so only the output protocol decides what happens to these settings.
    const auto factory = services_.Factory(true, boost::none, 25, 48000, system::BitsPerSecond(32000));
    {
        tavrin::test::ExpectedDebugAssertions expected;
        const auto filters =
            services_.Keep(factory->CreateCodecFilters(MediaProtocol::kPcm, {MediaProtocol::kOpus}, {}));
        // Opus supports FEC, so the setting must not be reported here.
        EXPECT_EQ(expected.Count(), 0u);
        const std::string encoder = Printed(*filters.back());
        EXPECT_NE(encoder.find("bitRate=32000, packetLossPercent=25"), std::string::npos) << encoder;
    }
    // For the other outputs the FEC setting is reported exactly once as a debug assertion, but the
    // chain is still built. The setting is an error for the developer to notice, not a reason to
    // refuse the pipeline.
    for (const auto output : {MediaProtocol::kPcm, MediaProtocol::kPcmu}) {
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_FALSE(services_.Keep(factory->CreateCodecFilters(MediaProtocol::kPcm, {output}, {})).empty());
        std::ostringstream text;
        text << "[" << output << "] does not support FEC. The only audio codec that supports FEC is Opus.";
        EXPECT_EQ(expected.CountContaining(text.str()), 1u) << text.str();
    }
    // A factory without either setting, for contrast: the encoder then prints 0 for the bit rate
    // and 5 for the packet loss.
    const auto plain =
        services_.Keep(services_.Factory(true)->CreateCodecFilters(MediaProtocol::kPcm, {MediaProtocol::kOpus}, {}));
    EXPECT_NE(Printed(*plain.back()).find("bitRate=0, packetLossPercent=5"), std::string::npos)
        << "the encoder's defaults: " << Printed(*plain.back());
}

TEST_F(AudioPipelineFiltersFactoryTest, ReframingCutsTwentyMillisecondsAtTheConfiguredOrThePayloadsRate) {
    // PCM to PCM frames at the configured rate, whatever the payload's; a configured 0 is refused there.
    struct Case {
        MediaProtocol output;
        uint64_t configuredRate;
        uint64_t payloadRate;
        uint64_t expectedSamples;  // 0: refused
    };
    // 20 ms is a fiftieth of a second, so the frame is the deciding rate divided by 50: 8000 gives
    // 160, 16000 gives 320 and 48000 gives 960. Towards PCM the configured rate decides; towards
    // Opus it is the payload's, so the configured 0 does no harm and the configured 8000 has no
    // effect.
    const std::vector<Case> cases = {
        {MediaProtocol::kPcm, 8000, 48000, 160},  {MediaProtocol::kPcm, 48000, 8000, 960},
        {MediaProtocol::kPcm, 0, 48000, 0},       {MediaProtocol::kOpus, 0, 16000, 320},
        {MediaProtocol::kOpus, 8000, 48000, 960},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.output << " configured " << c.configuredRate << " payload " << c.payloadRate);
        const auto filters = services_.Keep(services_.Factory(false, boost::none, boost::none, c.configuredRate)
                                                ->CreateCodecFilters(MediaProtocol::kPcm, {c.output}, {}));
        // Found by name because its place differs: it is second in the PCM to PCM chain but fourth
        // on the way to Opus, behind overlap and gap handling.
        const auto reframe = std::find_if(filters.begin(), filters.end(), [](const auto& filter) {
            return Printed(*filter).rfind("AudioSampleSizeFilter", 0) == 0;
        });
        // Must hold before the iterator is dereferenced in apply.
        ASSERT_NE(reframe, filters.end());
        // Two whole frames plus 7 samples, so the test also shows that an incomplete rest is not
        // emitted. For 160 that is 327 samples in and two frames out. In the refused case 7
        // samples remain, so the payload is not empty there either.
        const uint64_t samples = 2 * c.expectedSamples + 7;
        const std::vector<int16_t> zeros(samples, 0);
        const auto payload =
            test::AudioPayload(MediaProtocol::kPcm, test::Bytes(*services_.bufferFactory, zeros.data(), samples * 2),
                               pipeline::audio::AudioChannels::kMono, c.payloadRate, samples, 0);
        std::vector<uint64_t> out;
        const auto apply = [&]() {
            (*reframe)->ApplyFilter(payload, [&out](const std::shared_ptr<pipeline::Payload>& frame) {
                out.push_back(frame->GetPayloadInfo().GetAudioInfo().samples);
            });
        };
        if (c.expectedSamples == 0) {
            // The chain with the configured 0 was built without complaint above; the refusal comes
            // only when the first payload is applied.
            EXPECT_THROW(apply(), system::TavrinException);
            continue;
        }
        apply();
        // Exactly two frames, with the 7 surplus samples absent from the output.
        EXPECT_EQ(out, (std::vector<uint64_t>{c.expectedSamples, c.expectedSamples}));
    }
}

TEST_F(AudioPipelineFiltersFactoryTest, PrePlaybackProcessingIsEmptyAndOpusFiltersShareOneUtilities) {
    const auto factory = services_.Factory(true);
    EXPECT_TRUE(factory->CreatePrePlaybackProcessingFilters().empty());
    EXPECT_NE(factory->GetOpusUtilities(), nullptr);
    // Both factories are alive while the pointers are compared, so different addresses really mean
    // different objects.
    EXPECT_NE(services_.Factory(true)->GetOpusUtilities(), factory->GetOpusUtilities()) << "one per factory";
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
