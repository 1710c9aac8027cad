/*
 * Checks how MediaSourcePublisher turns a track, a media type, a list of protocols and a device
 * into a published source. TryPublishTo reuses a live source made earlier for the same device,
 * type and one of the protocols. Otherwise it takes a builder from the audio or video factory,
 * applies settings drawn from the constraints and the track's stream, and hands the built source
 * to the publishing factory. The fixture's recording builders write into one shared log, and the
 * recording publishing factory owns what was published, so cases that must not affect each other
 * clear the log or call Release in between.
 */
#include "PublishingFixtures.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "MediaTest/RecordingSourceBuilders.h"

#include "Media/IPublishingMediaSource.h"
#include "Media/IPublishingMediaSourceFactory.h"
#include "Media/MediaSourceDescriptor.h"
#include "Media/MediaSourcePublisher.h"
#include "Media/MuteStrategyFactory.h"
#include "Media/SourceDeviceCapability.h"
#include "Media/SourceDeviceConstraintSet.h"
#include "Media/SourceDeviceInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace test {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using tavrin::test::ExpectedDebugAssertions;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// A publishing source that records the tracks it is published into.
class RecordedPublishingSource final : public IPublishingMediaSource {
public:
    explicit RecordedPublishingSource(std::shared_ptr<IMediaSource> source) : source_(std::move(source)) {}

    // Adds the track under the lock, since several threads may publish into one reused source. The
    // mute strategy and the observer are ignored, and a track given twice would count twice.
    void PublishTo(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                   const std::shared_ptr<IMuteStrategy>& /*muteStrategy*/,
                   const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& /*observer*/) override {
        std::lock_guard<std::mutex> lock(mutex_);
        tracks_.push_back(track);
    }
    std::shared_ptr<IMediaSource> GetMediaSource() const override { return source_; }

    // Includes the publication made at creation, so a source that was reused once gives 2.
    size_t Publications() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return tracks_.size();
    }

private:
    const std::shared_ptr<IMediaSource> source_;
    // Mutable so that Publications, which is const, can lock it.
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<webrtc::IMediaStreamTrack>> tracks_;
};

// Keeps every publishing source it creates alive until Release, as the tracks' streams would.
class RecordingPublishingFactory final : public IPublishingMediaSourceFactory {
public:
    std::shared_ptr<IPublishingMediaSource> CreateAndPublish(
        const std::shared_ptr<IMediaSource>& source, const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
        const std::shared_ptr<IMuteStrategy>& muteStrategy,
        const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& observer) const override {
        const auto published = std::make_shared<RecordedPublishingSource>(source);
        // The source is published into its first track before it is stored, so one seen through
        // Created has at least one publication. The factory's lock is taken only after PublishTo
        // has let go of the source's own lock, so the two are never held together.
        published->PublishTo(track, muteStrategy, observer);
        std::lock_guard<std::mutex> lock(mutex_);
        created_.push_back(published);
        return published;
    }

    // Returns a copy made under the lock. The copy shares ownership, so as long as a caller keeps
    // it, Release does not destroy the sources in it.
    std::vector<std::shared_ptr<RecordedPublishingSource>> Created() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return created_;
    }
    // Drops the factory's references; a source that nobody else holds is destroyed here, and the
    // publisher can no longer reuse it.
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        created_.clear();
    }

private:
    mutable std::mutex mutex_;
    // Kept in order of creation. Mutable because CreateAndPublish is const in the interface and
    // still has to record.
    mutable std::vector<std::shared_ptr<RecordedPublishingSource>> created_;
};

// A builder factory that has no builder for its media type.
template <typename TInterface>
class EmptyBuilderFactory final : public generic::IFactory<TInterface, meta::TypeList<>> {
public:
    // A null builder makes the publisher throw that the device's builder does not support the
    // media type, which RefusalsAndFailures checks.
    std::shared_ptr<TInterface> Create() const override { return nullptr; }
};

// The recorded call for "<width>x<height>".
std::string DimensionsCall(const std::string& dimensions) {
    // For 640x480 this yields width=640 and height=480. Text without an x would land whole in both
    // places, because npos + 1 wraps round to 0.
    const auto separator = dimensions.find('x');
    return "video.WithDisplayDimensions(Dimensions[width=" + dimensions.substr(0, separator) +
           ", height=" + dimensions.substr(separator + 1) + "])";
}

// Lets a test write a plain number or enumerator where an optional constraint value is wanted. The
// conversion happens in two steps, to the constraint value at the call and to the optional at the
// return, since C++ allows just one user-defined conversion in an implicit sequence.
boost::optional<SourceDeviceConstraintValue> Value(const SourceDeviceConstraintValue& value) {
    return value;
}

// Video builders with a call log each, so that threads may build at once; counts the builders made.
class CountingVideoBuilderFactory final : public generic::IFactory<video::IVideoSourceBuilder, meta::TypeList<>> {
public:
    std::shared_ptr<video::IVideoSourceBuilder> Create() const override {
        ++created_;
        return std::make_shared<RecordingVideoSourceBuilder>("video", std::make_shared<BuilderCalls>());
    }
    int Created() const { return created_; }

private:
    // Atomic because publishing threads may call Create at once, and mutable because Create is
    // const.
    mutable std::atomic<int> created_{0};
};

// The slots start with the minimum; the exact value is the third and the ideal value the fourth.
// Where both of these are given, the publisher takes the exact one.
SourceDeviceConstraintSet Exact(const SourceDeviceConstraintValue& value) {
    return SourceDeviceConstraintSet(boost::none, boost::none, value, boost::none);
}

// An ideal value is used as it stands when there is no exact one: an ideal width of 1001 stays
// 1001.
SourceDeviceConstraintSet Ideal(const SourceDeviceConstraintValue& value) {
    return SourceDeviceConstraintSet(boost::none, boost::none, boost::none, value);
}

class MediaSourcePublisherTest : public ::testing::Test {
protected:
    // Each call makes a publisher that knows no earlier sources, so two of them never reuse from
    // each other, but all write to the same calls_ and publishing_. Passing false swaps in a
    // factory that has no builder.
    std::shared_ptr<MediaSourcePublisher> Publisher(bool withAudio = true, bool withVideo = true) const {
        // Typed as the interface, so that the empty factory can take the place of the recording
        // one below.
        std::shared_ptr<const generic::IFactory<audio::IAudioSourceBuilder, meta::TypeList<>>> audio =
            std::make_shared<RecordingAudioSourceBuilderFactory>("audio", calls_);
        std::shared_ptr<const generic::IFactory<video::IVideoSourceBuilder, meta::TypeList<>>> video =
            std::make_shared<RecordingVideoSourceBuilderFactory>("video", calls_);
        if (!withAudio) {
            audio = std::make_shared<EmptyBuilderFactory<audio::IAudioSourceBuilder>>();
        }
        if (!withVideo) {
            video = std::make_shared<EmptyBuilderFactory<video::IVideoSourceBuilder>>();
        }
        return std::make_shared<MediaSourcePublisher>(
            publishing_, audio, video,
            std::make_shared<MuteStrategyFactory>(std::initializer_list<MuteStrategyFactory::Entry>{}));
    }

    // Makes a new object on each call. Devices are told apart by id, so two calls with the same id
    // give the same device as far as the publisher is concerned.
    static std::shared_ptr<const ISourceDeviceInfo> Device(const std::string& id, MediaType type = MediaType::kVideo) {
        return std::make_shared<const SourceDeviceInfo>("device " + id, type, id);
    }

    // The calls of the builders made since the last look, Create() and the device left out.
    std::vector<std::string> TakeSettings() const {
        std::vector<std::string> settings;
        for (const auto& call : *calls_) {
            if (call.find("WithSourceDevice") == std::string::npos && call.find("Create()") == std::string::npos) {
                settings.push_back(call);
            }
        }
        // This also removes the calls left out above, so Builds gives 0 until the next build. A
        // const method can do it because only the pointer is const, not the log it points to.
        calls_->clear();
        return settings;
    }

    // Counts the builds logged since the log was last cleared, across all publishers of the test,
    // and leaves the log as it is.
    size_t Builds() const {
        return std::count_if(calls_->begin(), calls_->end(), [](const std::string& call) {
            return call.find("BuildMediaSource") != std::string::npos;
        });
    }

    PublishingStreams streams_;
    const std::shared_ptr<BuilderCalls> calls_ = std::make_shared<BuilderCalls>();
    const std::shared_ptr<RecordingPublishingFactory> publishing_ = std::make_shared<RecordingPublishingFactory>();
};

// Whether a second publication reuses the first one's source: the device, the media type and one of
// the protocols must match; the later list's order decides which protocol is looked up first.
TEST_F(MediaSourcePublisherTest, ASecondPublicationReusesTheSourceOfTheSameDeviceTypeAndAProtocol) {
    // Has to stay an aggregate: the arrays behind the initializer_list members live as long as
    // cases only because the braces initialise those members directly. With a constructor in
    // between, the lists would refer to arrays already gone.
    struct Case {
        const char* name;
        std::initializer_list<MediaProtocol> first;
        std::string secondDevice;
        MediaType secondType;
        std::initializer_list<MediaProtocol> second;
        bool reused;
    };
    // In the second row kArgb is looked up first and misses, then kI420 hits. The first
    // publication listed kI420 second, so a source can be found under more than the first protocol
    // of its list.
    const Case cases[] = {
        {"same protocol", {MediaProtocol::kI420}, "camera", MediaType::kVideo, {MediaProtocol::kI420}, true},
        {"one shared protocol, other order",
         {MediaProtocol::kNv12, MediaProtocol::kI420},
         "camera",
         MediaType::kVideo,
         {MediaProtocol::kArgb, MediaProtocol::kI420},
         true},
        {"no shared protocol", {MediaProtocol::kI420}, "camera", MediaType::kVideo, {MediaProtocol::kNv12}, false},
        {"other device", {MediaProtocol::kI420}, "screen", MediaType::kVideo, {MediaProtocol::kI420}, false},
        {"other media type", {MediaProtocol::kI420}, "camera", MediaType::kAudio, {MediaProtocol::kI420}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the sources of the previous row. That row's own copies, created among them, went
        // out of scope when its pass of the loop ended.
        publishing_->Release();
        calls_->clear();
        const auto publisher = Publisher();
        std::shared_ptr<IMediaSource> firstSource;
        std::shared_ptr<IMediaSource> secondSource;
        ASSERT_TRUE(publisher->TryPublishTo(streams_.Track(MediaType::kVideo, 1), MediaType::kVideo, c.first,
                                            Device("camera"), boost::none, {}, &firstSource));
        // Another object with the same id is the same device.
        ASSERT_TRUE(publisher->TryPublishTo(streams_.Track(c.secondType, 2), c.secondType, c.second,
                                            Device(c.secondDevice, c.secondType), boost::none, {}, &secondSource));
        const auto created = publishing_->Created();
        EXPECT_EQ(Builds(), c.reused ? 1U : 2U);
        ASSERT_EQ(created.size(), c.reused ? 1U : 2U);
        EXPECT_EQ(firstSource == secondSource, c.reused);
        if (c.reused) {
            // Reuse sends the second track through the existing publishing source, so one object
            // holds both publications.
            EXPECT_EQ(created.front()->Publications(), 2U);
        }
    }
}

// Descriptors order by media type, protocol and device id, and name a device by its id alone.
TEST_F(MediaSourcePublisherTest, DescriptorsCompareByTypeProtocolAndDeviceId) {
    const MediaSourceDescriptor base(MediaType::kVideo, MediaProtocol::kI420, Device("b"));
    const MediaSourceDescriptor sameDevice(MediaType::kVideo, MediaProtocol::kI420, Device("b"));
    EXPECT_EQ(base, sameDevice);
    // Equal descriptors have to hash alike, or a lookup in an unordered container would miss an
    // entry made from another device object with the same id.
    EXPECT_EQ(std::hash<MediaSourceDescriptor>()(base), std::hash<MediaSourceDescriptor>()(sameDevice));
    // Each row is larger through one deciding field. The last two rows have the id a, which is
    // smaller than b, so they show that protocol and media type outrank the id.
    const MediaSourceDescriptor larger[] = {
        {MediaType::kVideo, MediaProtocol::kI420, Device("bb")},
        {MediaType::kVideo, MediaProtocol::kI420, Device("c")},
        {MediaType::kVideo, MediaProtocol::kNv12, Device("a")},
        {MediaType::kText, MediaProtocol::kVp8, Device("a")},
    };
    for (const auto& other : larger) {
        SCOPED_TRACE(other.GetDeviceId());
        EXPECT_LT(base, other);
        EXPECT_FALSE(other < base);
        EXPECT_NE(base, other);
    }
    // Media type decides first: kAudio sorts before kVideo even with the larger protocol kNv12 and
    // the larger id z.
    EXPECT_LT(MediaSourceDescriptor(MediaType::kAudio, MediaProtocol::kNv12, Device("z")), base);
}

// The publisher must not keep its sources alive: once the publishing factory lets go, the entry
// left behind may not count as a match. Here the first source was published under kI420 and kNv12,
// and asking for kNv12 after Release builds again.
TEST_F(MediaSourcePublisherTest, AReleasedSourceIsForgottenAndTheNextPublicationBuildsAnew) {
    const auto publisher = Publisher();
    const auto device = Device("camera");
    ASSERT_TRUE(publisher->TryPublishTo(streams_.Track(MediaType::kVideo, 1), MediaType::kVideo,
                                        {MediaProtocol::kI420, MediaProtocol::kNv12}, device, boost::none, {},
                                        nullptr));
    publishing_->Release();
    ASSERT_TRUE(publisher->TryPublishTo(streams_.Track(MediaType::kVideo, 2), MediaType::kVideo, {MediaProtocol::kNv12},
                                        device, boost::none, {}, nullptr));
    EXPECT_EQ(Builds(), 2U);
    // Publishing into a third track reuses the second source, so its entry replaced the stale one.
    ASSERT_TRUE(publisher->TryPublishTo(streams_.Track(MediaType::kVideo, 3), MediaType::kVideo, {MediaProtocol::kNv12},
                                        device, boost::none, {}, nullptr));
    EXPECT_EQ(Builds(), 2U);
    // Release emptied the list, so the front entry is the second source; its 2 publications are
    // tracks 2 and 3.
    EXPECT_EQ(publishing_->Created().front()->Publications(), 2U);
}

// Concurrent publications of one device may each build, but every call publishes, and a later call
// reuses one of the sources.
TEST_F(MediaSourcePublisherTest, ConcurrentPublicationsOfOneDeviceEachPublish) {
    // Builders from this factory each have their own log, which keeps the threads from writing
    // into the shared calls_. Audio is not published here, so its factory can be empty.
    const auto builders = std::make_shared<CountingVideoBuilderFactory>();
    const auto publisher = std::make_shared<MediaSourcePublisher>(
        publishing_, std::make_shared<EmptyBuilderFactory<audio::IAudioSourceBuilder>>(), builders,
        std::make_shared<MuteStrategyFactory>(std::initializer_list<MuteStrategyFactory::Entry>{}));
    const auto device = Device("camera");
    std::vector<std::shared_ptr<StreamTrack>> tracks;
    // The tracks all exist before the first thread starts, so the threads never touch streams_.
    for (uint32_t i = 0; i < 8; ++i) {
        tracks.push_back(streams_.Track(MediaType::kVideo, 100 + i));
    }
    std::vector<std::thread> threads;
    std::atomic<int> published{0};
    for (const auto& track : tracks) {
        // The track pointer is copied into the thread and the rest is taken by reference, which
        // holds because the threads are joined before any of it goes away.
        threads.emplace_back([&, track] {
            if (publisher->TryPublishTo(track, MediaType::kVideo, {MediaProtocol::kI420}, device, boost::none, {},
                                        nullptr)) {
                ++published;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(published, 8);
    // How the publications spread over the sources may differ from run to run: one source with 8
    // is as good as two with 5 and 3. Only the sum is fixed.
    size_t publications = 0;
    for (const auto& created : publishing_->Created()) {
        publications += created->Publications();
    }
    EXPECT_EQ(publications, 8U);
    // No builder is made in vain: each one led to a source that was created and published, even
    // when several threads found nothing to reuse.
    EXPECT_EQ(static_cast<size_t>(builders->Created()), publishing_->Created().size());
    const auto builds = builders->Created();
    // With the threads done, a ninth publication has to find one of their sources, so the number
    // of builders stays as it was.
    ASSERT_TRUE(publisher->TryPublishTo(streams_.Track(MediaType::kVideo, 200), MediaType::kVideo,
                                        {MediaProtocol::kI420}, device, boost::none, {}, nullptr));
    EXPECT_EQ(builders->Created(), builds);
}

// A side that is missing (or 0) follows from the other at 4:3, rounded up to an even number.
TEST_F(MediaSourcePublisherTest, DisplayDimensionsFollowTheWidthAndHeightConstraints) {
    struct Case {
        IMediaSourcePublisher::Constraints constraints;
        const char* dimensions;
    };
    using Capability = SourceDeviceCapability;
    // The fraction is dropped before the rounding to even. Width 1001 gives 750.75, then 750,
    // which is even already; height 361 gives 481.33, then 481, then 482. A side that is given is
    // never rounded, and when both are given the 4:3 ratio plays no part, as 1280x700 shows. With
    // neither given the result is 480x360.
    const Case cases[] = {
        {{{Capability::kWidth, Exact(640UL)}}, "640x480"},
        {{{Capability::kWidth, Ideal(1001UL)}}, "1001x750"},
        {{{Capability::kHeight, Exact(720UL)}}, "960x720"},
        {{{Capability::kHeight, Exact(361UL)}}, "482x361"},
        {{}, "480x360"},
        {{{Capability::kWidth, Exact(0UL)}, {Capability::kHeight, Exact(720UL)}}, "960x720"},
        {{{Capability::kWidth, Exact(1280UL)}, {Capability::kHeight, Ideal(700UL)}}, "1280x700"},
        // A number given as a double is read as a whole number; the exact value wins over the ideal.
        {{{Capability::kWidth, SourceDeviceConstraintSet(boost::none, boost::none, Value(320.0), Value(1920UL))}},
         "320x240"},
        {{{Capability::kWidth, Exact(18446744073709551615UL)}}, "18446744073709551615x13835058055282163712"},
        // A width beyond 64 bits becomes the largest even number.
        {{{Capability::kHeight, Exact(18446744073709551615UL)}}, "18446744073709551614x18446744073709551615"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dimensions);
        calls_->clear();
        // A new publisher for each row forces a new build. A shared one would reuse the first
        // camera source, and the log would then hold no settings to check.
        ASSERT_TRUE(Publisher()->TryPublishTo(streams_.Track(MediaType::kVideo, 1), MediaType::kVideo,
                                              {MediaProtocol::kI420}, Device("camera"), boost::none, c.constraints,
                                              nullptr));
        const auto settings = TakeSettings();
        ASSERT_FALSE(settings.empty());
        // Only rotation and focus settings come before the dimensions, and no row has those, so
        // the dimensions are the first entry.
        EXPECT_EQ(settings.front(), DimensionsCall(c.dimensions));
    }
}

TEST_F(MediaSourcePublisherTest, VideoSettingsReachTheBuilderInOrderWithTheStreamsSsrcAsIdentifier) {
    // The track's SSRC 4321 comes back as the source identifier, and the 2 in
    // WithAcceptableOutputSampleTypes is the number of protocols passed. Without a constraint the
    // frame rate is 15.
    ASSERT_TRUE(Publisher()->TryPublishTo(streams_.Track(MediaType::kVideo, 4321), MediaType::kVideo,
                                          {MediaProtocol::kI420, MediaProtocol::kNv12}, Device("camera"), boost::none,
                                          {}, nullptr));
    // No rotation or focus constraint: the builder keeps its own.
    EXPECT_THAT(TakeSettings(), ElementsAre(DimensionsCall("480x360"), "video.WithFramesPerSecond(15)",
                                            "video.WithMediaSourceIdentifier(4321)",
                                            "video.WithAcceptableOutputSampleTypes(2)", "video.BuildMediaSource()"));

    // The frame rate has an exact 30 and an ideal 60, and 30 is taken. The focus mode has an ideal
    // value alone, which is enough to set it.
    const IMediaSourcePublisher::Constraints constraints{
        {SourceDeviceCapability::kFrameRate,
         SourceDeviceConstraintSet(boost::none, boost::none, Value(30UL), Value(60UL))},
        {SourceDeviceCapability::kVideoSourceRotationMode,
         SourceDeviceConstraintSet(Value(video::VideoSourceRotationMode::FollowUiRotation), boost::none, boost::none,
                                   boost::none)},
        {SourceDeviceCapability::kVideoSourceAutoFocusMode, Ideal(video::AutoFocusMode::Continuous)},
    };
    ASSERT_TRUE(Publisher()->TryPublishTo(streams_.Track(MediaType::kVideo, 7), MediaType::kVideo,
                                          {MediaProtocol::kI420}, Device("camera"), boost::none, constraints, nullptr));
    // A rotation constraint with only a minimum still sets the mode: to the default, Automatic.
    EXPECT_THAT(TakeSettings(), ElementsAre("video.WithVideoSourceRotationMode(Automatic)",
                                            "video.WithAutoFocusMode(Continuous)", DimensionsCall("480x360"),
                                            "video.WithFramesPerSecond(30)", "video.WithMediaSourceIdentifier(7)",
                                            "video.WithAcceptableOutputSampleTypes(1)", "video.BuildMediaSource()"));
}

// The override from the environment replaces the sample rate only if it reads as a number: unset
// gives 48000, 44100 gives 44100, and fast gives 48000 together with one debug report.
TEST_F(MediaSourcePublisherTest, AudioTakesTheStreamsClockRateUnlessTheRecordingRateIsOverridden) {
    struct Case {
        const char* override;
        const char* sampleRate;
    };
    const Case cases[] = {{nullptr, "48000"}, {"44100", "44100"}, {"fast", "48000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampleRate);
        if (c.override != nullptr) {
            // The last argument 1 overwrites a value that is already set; with 0 an earlier value
            // would stay in force.
            setenv("TAVRIN_AUDIO_RECORDING_SAMPLE_RATE_OVERRIDE", c.override, 1);
        } else {
            unsetenv("TAVRIN_AUDIO_RECORDING_SAMPLE_RATE_OVERRIDE");
        }
        calls_->clear();
        // A value that is no number is reported and ignored.
        const ExpectedDebugAssertions reports;
        ASSERT_TRUE(Publisher()->TryPublishTo(streams_.Track(MediaType::kAudio, 99), MediaType::kAudio,
                                              {MediaProtocol::kPcm}, Device("mic", MediaType::kAudio), boost::none, {},
                                              nullptr));
        EXPECT_THAT(TakeSettings(),
                    ElementsAre("audio.WithAudioChannels(kMono)",
                                std::string("audio.WithAudioSampleRate(") + c.sampleRate + ")",
                                "audio.WithFramesPerSecond(25)", "audio.WithMediaSourceIdentifier(99)",
                                "audio.WithAcceptableOutputSampleTypes(1)", "audio.BuildMediaSource()"));
        // A null override becomes empty text first, because a std::string must not be built from a
        // null pointer. Only the row with fast expects a report.
        EXPECT_EQ(reports.Count(), std::string(c.override ? c.override : "") == "fast" ? 1U : 0U);
    }
    // The environment belongs to the whole process, so the variable is removed before the next
    // publication and for tests that run later.
    unsetenv("TAVRIN_AUDIO_RECORDING_SAMPLE_RATE_OVERRIDE");

    // Stereo and 50 replace the mono and 25 seen in the rows above.
    const IMediaSourcePublisher::Constraints constraints{
        {SourceDeviceCapability::kAudioChannels, Exact(pipeline::audio::AudioChannels::kStereo)},
        {SourceDeviceCapability::kFrameRate, Ideal(50UL)}};
    ASSERT_TRUE(Publisher()->TryPublishTo(streams_.Track(MediaType::kAudio, 99), MediaType::kAudio,
                                          {MediaProtocol::kPcm}, Device("mic", MediaType::kAudio), boost::none,
                                          constraints, nullptr));
    const auto settings = TakeSettings();
    // Guards the indexing below, where entry 0 is the channels, 1 the sample rate and 2 the frame
    // rate.
    ASSERT_GE(settings.size(), 3U);
    EXPECT_EQ(settings[0], "audio.WithAudioChannels(kStereo)");
    EXPECT_EQ(settings[2], "audio.WithFramesPerSecond(50)");
}

// Bad input and a missing builder end in an exception, while a media type the publisher does not
// handle just returns false. In none of these cases may anything be built or published.
TEST_F(MediaSourcePublisherTest, RefusalsAndFailures) {
    const auto track = streams_.Track(MediaType::kVideo, 1);
    EXPECT_THAT(FailureOf([&] {
                    Publisher()->TryPublishTo(track, MediaType::kVideo, {}, Device("camera"), boost::none, {}, nullptr);
                }),
                EndsWith("Have to provide at least one acceptable output sample type"));
    EXPECT_THAT(FailureOf([&] {
                    Publisher()->TryPublishTo(track, MediaType::kVideo, {MediaProtocol::kI420}, nullptr, boost::none,
                                              {}, nullptr);
                }),
                EndsWith("Cannot construct MediaSourceDescriptor with invalid source device"));
    EXPECT_THAT(FailureOf([&] {
                    Publisher(false, true)
                        ->TryPublishTo(streams_.Track(MediaType::kAudio, 1), MediaType::kAudio, {MediaProtocol::kPcm},
                                       Device("mic"), boost::none, {}, nullptr);
                }),
                EndsWith("Registered media source builder for ID [mic] does not support audio"));
    EXPECT_THAT(FailureOf([&] {
                    Publisher(true, false)
                        ->TryPublishTo(track, MediaType::kVideo, {MediaProtocol::kI420}, Device("camera"), boost::none,
                                       {}, nullptr);
                }),
                EndsWith("Registered media source builder for ID [camera] does not support video"));
    // A stream without media has no SSRC to identify the source.
    const auto bare = std::make_shared<StreamTrack>(
        protocol::sdp::SdpMediaValueType::kVideo,
        streams_.services.streamFactory->CreateStreamOrigin(streams_.services.NoMediaSdp()), "bare");
    // Any failure will do here, so the check only rules out the text returned when nothing was
    // thrown.
    EXPECT_NE(FailureOf([&] {
                  Publisher()->TryPublishTo(bare, MediaType::kVideo, {MediaProtocol::kI420}, Device("camera"),
                                            boost::none, {}, nullptr);
              }),
              "no exception");
    EXPECT_TRUE(publishing_->Created().empty());

    std::shared_ptr<IMediaSource> source;
    // Text is neither audio nor video, so the call declines without throwing and leaves the output
    // pointer null.
    EXPECT_FALSE(Publisher()->TryPublishTo(track, MediaType::kText, {MediaProtocol::kI420}, Device("camera"),
                                           boost::none, {}, &source));
    EXPECT_EQ(source, nullptr);
    // The log has not been cleared in this test, so the 0 covers the throwing calls above as well:
    // each stopped before BuildMediaSource.
    EXPECT_EQ(Builds(), 0U);
    EXPECT_TRUE(publishing_->Created().empty());
}

}  // namespace
}  // namespace test
}  // namespace media
}  // namespace tavrin
