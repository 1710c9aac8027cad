/*
 * Checks a filter that looks for Nielsen ID3 tags in passing audio while handing on each payload
 * as the same object. The fixture creates a named pipe and holds its reading end; whether the
 * pipe's path is given to the ancillary data options decides if the filter examines payloads at
 * all. With a pipe, PCM is accepted and other protocols cause a throttled warning, timed by a
 * clock that the fixture puts into the logger for the length of a test. Tags handed to the
 * filter's delegate arrive in the pipe as text, which the last test waits for, reads and decodes.
 */
#include "Media/AncillaryDataManagerFactory.h"
#include "Media/Audio/AudioNielsenID3TagsExtractorFilter.h"
#include "Media/Audio/NielsenWatermarkExtractorFactory.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/AncillaryDataOptions.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;

// Builds a payload without media data, which is enough to show how the filter reacts to protocol
// and rate. With withAudioInfo false the sampleRate argument is ignored, as no audio information
// is attached.
std::shared_ptr<Payload> AudioPayload(MediaProtocol protocol, uint64_t sampleRate, bool withAudioInfo = true) {
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(MediaType::kAudio).WithMediaProtocol(protocol);
    if (withAudioInfo) {
        builder.WithPayloadInfo(pipeline::PayloadInfo(
            pipeline::audio::AudioPayloadInfo{pipeline::audio::AudioChannels::kStereo, sampleRate, 960}));
    }
    return builder.BuildPayload();
}

// Counts log lines, not occurrences: a line holding the text twice counts once.
size_t CountLinesContaining(const tavrin::test::CapturingLogSink& log, const std::string& text) {
    const auto lines = log.Lines();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&text](const auto& line) {
        return line.message.find(text) != std::string::npos;
    }));
}

class AudioNielsenID3TagsExtractorFilterTest : public ::testing::Test {
protected:
    // The log throttles run on a clock of the test's own, an hour past anything earlier tests logged.
    void SetUp() override {
        // A throttle compares the present with the time of its last message, and earlier tests may
        // have logged on the real steady clock. Starting from that clock's value plus an hour puts
        // every such message outside the throttle's period.
        logClock_ = std::make_shared<tavrin::test::SettableTimeProvider>(
            environment::TimeProvider().GetSteadyClockTimePoint().time_since_epoch().count() + kHour);
        // The logger's clock is a static raw pointer shared by the whole process. The old value is
        // saved so TearDown can put it back.
        savedLogClock_ = logging::Logger::timeProvider_.exchange(logClock_.get());
        ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
        // With O_NONBLOCK the open returns at once although nobody has the pipe open for writing;
        // without it the test would hang here. It also makes later reads return instead of waiting
        // for data.
        reader_ = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader_, 0);
    }
    void TearDown() override {
        // Must come before the fixture is destroyed, because logClock_ owns the clock and the
        // logger would be left with a dangling pointer.
        logging::Logger::timeProvider_.store(savedLogClock_);
        close(reader_);
    }

    // Each call also replaces ancillaryDataManagerFactory_, so that member belongs to the filter
    // made last. A test that passes it on must do so before making another filter.
    std::shared_ptr<AudioNielsenID3TagsExtractorFilter> MakeFilter(bool withPipe) {
        ancillaryDataManagerFactory_ = std::make_shared<AncillaryDataManagerFactory>(
            std::make_shared<environment::TimeProvider>(), bufferFactory_, services_.producerConsumerThreadFactory,
            std::make_shared<network::AncillaryDataOptions>(
                withPipe ? boost::optional<std::string>(fifo_) : boost::none, uint64_t{65536}, boost::none, boost::none,
                boost::none),
            logger_);
        return std::make_shared<AudioNielsenID3TagsExtractorFilter>(
            std::make_shared<NielsenWatermarkExtractorFactory>(1234, "distributor", "device", "TV01", 5, logger_),
            ancillaryDataManagerFactory_, bufferFactory_, logger_);
    }

    // Returns how often the payload was delivered, so both a lost and a doubled payload show up.
    // The handler refers to locals of this method and therefore counts only deliveries made before
    // ApplyFilter returns.
    size_t Apply(pipeline::ISharedPayloadFilter& filter, const std::shared_ptr<Payload>& payload) {
        size_t passed = 0;
        filter.ApplyFilter(payload,
                           pipeline::SharedPayloadSinkHandler([&passed, &payload](pipeline::SharedPayloadFlow out) {
                               EXPECT_EQ(out, payload);
                               ++passed;
                           }));
        return passed;
    }

    // Microseconds, the unit of the clock. The product 3600000000 does not fit in 32 bits, hence
    // the LL.
    static constexpr int64_t kHour = 3600LL * 1000000;
    std::shared_ptr<tavrin::test::SettableTimeProvider> logClock_;
    const environment::ITimeProvider* savedLogClock_ = nullptr;
    // Must stay declared before fifo_, whose initialiser asks it for a path.
    tavrin::test::ScratchDirectory directory_{"nielsen"};
    const std::string fifo_ = directory_.File("fifo");
    int reader_ = -1;
    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<AncillaryDataManagerFactory> ancillaryDataManagerFactory_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Nielsen", boost::none, true);
    tavrin::test::CapturingLogSink log_;
};

TEST_F(AudioNielsenID3TagsExtractorFilterTest, EveryPayloadPassesOnceAndUnchanged) {
    struct Case {
        const char* name;
        bool withPipe;
        std::shared_ptr<Payload> payload;
        const char* printed;
    };
    // Without a pipe the filter records nothing, so even PCM leaves the protocol undefined and the
    // rate 0. With one, video is skipped, and PCM lacking audio information still sets the
    // protocol but leaves the rate at 0.
    const std::vector<Case> cases = {
        {"no pipe, PCM", false, AudioPayload(MediaProtocol::kPcm, 48000),
         "currentAudioProtocol=undefined, currentSampleRate=0"},
        {"no pipe, Opus", false, AudioPayload(MediaProtocol::kOpus, 48000),
         "currentAudioProtocol=undefined, currentSampleRate=0"},
        {"pipe, video", true, tavrin::pipeline::PayloadBuilder().WithMediaType(MediaType::kVideo).BuildPayload(),
         "currentAudioProtocol=undefined, currentSampleRate=0"},
        {"pipe, PCM at 48 kHz", true, AudioPayload(MediaProtocol::kPcm, 48000),
         "currentAudioProtocol=PCM, currentSampleRate=48000"},
        {"pipe, PCM without audio information", true, AudioPayload(MediaProtocol::kPcm, 0, false),
         "currentAudioProtocol=PCM, currentSampleRate=0"},
    };
    for (const auto& c : cases) {
        // A new filter per case, since the printed protocol and rate would otherwise carry over
        // from the case before.
        auto filter = MakeFilter(c.withPipe);
        EXPECT_EQ(Apply(*filter, c.payload), 1u) << c.name;
        std::ostringstream printed;
        filter->Print(&printed);
        EXPECT_EQ(printed.str(), std::string("AudioNielsenID3TagsExtractorFilter[") + c.printed + "]") << c.name;
    }
    EXPECT_EQ(CountLinesContaining(log_, "Nielsen ID3 tags currently cannot be extracted"), 0u)
        << "without a pipe nothing is said, and PCM is supported";
}

TEST_F(AudioNielsenID3TagsExtractorFilterTest, OtherProtocolsAreWarnedAboutAtMostEveryTwoSeconds) {
    auto filter = MakeFilter(true);
    // Ten payloads at 0, 100, ... 900 ms: the first is logged and the nine after it fall inside
    // the two seconds and are only counted.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Apply(*filter, AudioPayload(MediaProtocol::kPcmFloat, 48000)), 1u);
        logClock_->Advance(std::chrono::milliseconds(100));
    }
    // The clock now stands 3 s after the first warning, so the next payload is logged again and
    // reports the nine that were held back.
    logClock_->Advance(std::chrono::seconds(2));
    EXPECT_EQ(Apply(*filter, AudioPayload(MediaProtocol::kPcmFloat, 48000)), 1u);
    const std::string warning =
        "Nielsen ID3 tags currently cannot be extracted from audio using [PCMFloat] MediaProtocol.";
    EXPECT_EQ(CountLinesContaining(log_, warning), 2u);
    EXPECT_TRUE(log_.Contains(warning + " -- dropped [9] such message(s) in the past [2s]"));
}

TEST_F(AudioNielsenID3TagsExtractorFilterTest, TheTagDelegateWritesACopyOfEachTag) {
    auto filter = MakeFilter(true);
    const auto delegate = filter->CreateId3TagToPipeDelegate(ancillaryDataManagerFactory_, bufferFactory_);
    ASSERT_TRUE(delegate);
    // An ID3v2 header of 10 bytes, whose last four give a body length of 10, followed by that
    // body: 20 bytes in all, some of them zero, so the length has to be carried and not found from
    // a terminator.
    std::vector<unsigned char> tag = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::string original(tag.begin(), tag.end());
    (*delegate)->OnNielsenId3Tag(tag.data(), tag.size());
    std::fill(tag.begin(), tag.end(), 0xEE);  // the caller's memory, reused at once

    std::string text;
    // The text need not be in the pipe when the delegate returns, so it is polled for. Reads may
    // split it anywhere, which is why pieces are collected in text. The inner loop ends both on 0,
    // no writer, and on -1, nothing to read yet.
    ASSERT_TRUE(tavrin::test::WaitUntil([this, &text] {
        char chunk[256];
        for (ssize_t got; (got = read(reader_, chunk, sizeof(chunk))) > 0;) {
            text.append(chunk, static_cast<size_t>(got));
        }
        // An empty line closes a message and occurs nowhere earlier in it, so finding it means
        // that the whole message has arrived.
        return text.find("\n\n") != std::string::npos;
    }));
    ASSERT_EQ(text.substr(0, 15), "Nielsen ID3\n28\n");
    const std::string base64 = text.substr(15, 28);
    EXPECT_EQ(text.substr(15 + 28), "\n\n");
    // Decoded by a separate program, so an encoding mistake cannot be cancelled out by a matching
    // mistake in a decoder of this code base.
    const auto decoded = tavrin::test::ExternalProcess::Run({"base64", "-d"}, base64);
    ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
    EXPECT_TRUE(decoded.output == original);

    auto withoutPipe = MakeFilter(false);
    // MakeFilter has just replaced the factory member with one that has no pipe path, so there is
    // nothing to write to and no delegate is made.
    EXPECT_FALSE(withoutPipe->CreateId3TagToPipeDelegate(ancillaryDataManagerFactory_, bufferFactory_));
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
