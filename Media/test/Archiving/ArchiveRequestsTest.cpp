/*
 * Checks how archive requests become pipelines, entering either directly through the pipeline
 * factory or through the request handler with a mocked peer connection. SDP text built by the
 * fixture is parsed into stream origins, which are subscribed to directly or wrapped in stub
 * tracks and media streams. The tests expect creation to end in an exception, so they judge
 * progress by its text, by reported debug assertions, and by a counting synchronisation builder.
 * That builder is shared state: the fixture's factory keeps the latest one for the tests to read
 * after the call.
 */
#include "Common/Disposable/NullDisposable.h"
#include "Common/Environment/PathNormalizer.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/ArchivePipelineFactory.h"
#include "Media/ArchiveRequestHandler.h"
#include "Media/ClockRateResolverFactory.h"
#include "Media/ISynchronizationService.h"
#include "Media/ISynchronizationServiceBuilder.h"
#include "MediaTest/TranscoderTestServices.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "PipelineTest/TestPayloads.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/RtcSessionDescription.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamManager.h"
#include "WebrtcTest/MockRtcPeerConnection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using testing::NiceMock;
using testing::Return;

// Reaching this text means that stream selection, extension parsing and synchronisation have
// already been passed, so the tests use it as their success marker. It ties these expectations to
// a build without libwebm.
constexpr const char* kNoLibwebm = "Archiving not supported without libwebm";

// Counts the subscriptions a request synchronises over and passes payloads through.
class CountingSynchronization final : public ISynchronizationService, public ISynchronizationServiceBuilder {
public:
    std::shared_ptr<pipeline::Payload> Synchronize(const std::shared_ptr<pipeline::Payload>& payload) override {
        return payload;
    }
    // Returns a reference, so the map has to be a member; nothing here fills it and it stays
    // empty.
    const ContextMap& GetContextMap() const override { return contexts_; }
    boost::optional<std::shared_ptr<const SynchronizationTimeBase>> GetTimeBase() const override { return boost::none; }
    // Only the number is kept, not the pointer. Storing the subscription here would raise its use
    // count, and the first test's check that just one reference remains would fail.
    ISynchronizationServiceBuilder& AddSubscription(const std::shared_ptr<webrtc::IStreamSubscription>&) override {
        ++subscriptions;
        return *this;
    }
    ISynchronizationServiceBuilder& AddSubscriptions(
        const std::vector<std::shared_ptr<webrtc::IStreamSubscription>>& all) override {
        // Counts entries rather than distinct subscriptions: a vector holding the same pointer
        // twice adds 2.
        subscriptions += all.size();
        return *this;
    }
    // Switching streams do not touch the counter, so the totals the tests compare cover plain
    // subscriptions alone.
    ISynchronizationServiceBuilder& AddSwitchingStream(
        const std::shared_ptr<webrtc::ISwitchingStreamStrategy>&) override {
        return *this;
    }
    ISynchronizationServiceBuilder& AddSwitchingStreams(
        const std::vector<std::shared_ptr<webrtc::ISwitchingStreamStrategy>>&) override {
        return *this;
    }
    ISynchronizationServiceBuilder& WithMinimumTimeBaseAdjustmentIntervalDuration(
        const std::chrono::milliseconds&) override {
        return *this;
    }
    ISynchronizationServiceBuilder& WithoutSenderReportRolloverCounter() override { return *this; }
    ISynchronizationServiceBuilder& WithoutTimeBaseAdjustments() override { return *this; }
    std::shared_ptr<ISynchronizationService> BuildSynchronizationService() override {
        ++built;
        // The service is a new object whose own counters start at zero. The totals stay on the
        // builder, which is the object the factory remembers and the tests inspect.
        return std::make_shared<CountingSynchronization>();
    }

    size_t subscriptions = 0;
    int built = 0;

private:
    ContextMap contexts_;
};

// Gives the tests a view of a builder that the pipeline factory asks for internally. Each Create
// replaces the remembered builder, so the counts read afterwards belong to the latest one.
class CountingSynchronizationFactory final
    : public generic::IFactory<ISynchronizationServiceBuilder, meta::TypeList<>> {
public:
    std::shared_ptr<ISynchronizationServiceBuilder> Create() const override {
        last = std::make_shared<CountingSynchronization>();
        return last;
    }
    // Mutable because Create is const in the interface yet has to record what it made. It is null
    // until the first Create, and a test can reset it to find out whether a later call asked for a
    // builder at all.
    mutable std::shared_ptr<CountingSynchronization> last;
};

// Minimal track whose useful content is the stream origin it carries. Audio and video tracks
// report the same default kind and id, so what separates them is the ArchiveMediaStream list that
// holds them.
class ArchiveTrack final : public webrtc::IMediaStreamTrack {
public:
    explicit ArchiveTrack(std::shared_ptr<webrtc::IStream> stream) : stream_(std::move(stream)) {}
    protocol::sdp::SdpMediaValueType GetKind() const override { return {}; }
    boost::uuids::uuid GetId() const override { return {}; }
    const boost::optional<std::string>& GetLabel() const override { return label_; }
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    bool IsMuted() const override { return false; }
    std::unique_ptr<disposable::IDisposable> RegisterOnMuteHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        // The handler is dropped and will not be called, but the caller still gets a non-null
        // handle to keep and dispose of. The other registrations in these stubs do the same.
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnUnMuteHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    webrtc::MediaStreamTrackReadyState GetReadyState() const override { return {}; }
    std::unique_ptr<disposable::IDisposable> RegisterOnStartedHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnEndedHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    std::shared_ptr<IMediaStreamTrack> Clone() const override { return nullptr; }
    void Stop() override {}
    std::shared_ptr<webrtc::IStream> GetIStream() const override { return stream_; }
    void Print(std::ostream* stream) const override { *stream << "ArchiveTrack"; }

private:
    // Never set, but needed as a member because GetLabel returns a reference to it.
    const boost::optional<std::string> label_;
    const std::shared_ptr<webrtc::IStream> stream_;
};

// Stream with track lists and an ended state fixed at construction. AddTrack, RemoveTrack and Stop
// change nothing, so one instance can serve several cases without carrying state from one to the
// next.
class ArchiveMediaStream final : public webrtc::IMediaStream {
public:
    ArchiveMediaStream(Tracks audio, Tracks video, bool ended)
        : audio_(std::move(audio)), video_(std::move(video)), ended_(ended) {}
    boost::uuids::uuid GetId() const override { return {}; }
    boost::uuids::uuid GetLabel() const override { return {}; }
    Tracks GetAudioTracks() const override { return audio_; }
    Tracks GetVideoTracks() const override { return video_; }
    Tracks GetApplicationTracks() const override { return {}; }
    Tracks GetTracks() const override { return audio_; }
    std::shared_ptr<webrtc::IMediaStreamTrack> GetTrackById(boost::uuids::uuid) const override { return nullptr; }
    void AddTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>&) override {}
    void RemoveTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>&) override {}
    std::shared_ptr<IMediaStream> Clone() const override { return nullptr; }
    bool IsEnded() const override { return ended_; }
    void Stop() override {}
    std::unique_ptr<disposable::IDisposable> RegisterOnEndedHandler(
        const EndedEventHandler::InternalDelegateType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnAddTrackHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnRemoveTrackHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    void Print(std::ostream* stream) const override { *stream << "ArchiveMediaStream"; }

private:
    const Tracks audio_;
    const Tracks video_;
    const bool ended_;
};

// Turns the outcome of a call into text the tests can search. Only TavrinException is caught;
// another exception type escapes and fails the test. When nothing is thrown the result is "no
// exception", which contains none of the expected messages, so an unexpected success fails the
// search too.
std::string ExceptionText(const std::function<void()>& action) {
    try {
        action();
    } catch (const system::TavrinException& exception) {
        return exception.what();
    }
    return "no exception";
}

// Offers two routes into the code under test. For the factory, Audio or Video text goes through
// Origin and Subscribe. For the handler, an origin is wrapped in an ArchiveTrack, placed in an
// ArchiveMediaStream and returned by the mock from Connection.
class ArchiveRequestsTest : public testing::Test {
protected:
    std::shared_ptr<webrtc::IStreamOrigin> Origin(const std::string& sections) const {
        return services_.streams.streamFactory->CreateStreamOrigin(
            services_.streams.Read(webrtc::test::StreamTestServices::SessionLines() + sections));
    }
    static std::string Audio(uint32_t ssrc, const std::string& rtpMap = "111 opus/48000/2") {
        // The payload type on the m= line is the part of the rtpmap before its first space, which
        // keeps the two lines in agreement: "0 PCMU/8000" gives "SAVPF 0" and "a=rtpmap:0
        // PCMU/8000".
        return "m=audio 9 UDP/TLS/RTP/SAVPF " + rtpMap.substr(0, rtpMap.find(' ')) +
               "\nc=IN IP4 0.0.0.0\na=rtpmap:" + rtpMap + "\na=ssrc:" + std::to_string(ssrc) + " cname:archive\n";
    }
    static std::string Video(const std::vector<uint32_t>& ssrcs, const std::string& rtpMap = "100 VP8/90000") {
        std::string text = "m=video 9 UDP/TLS/RTP/SAVPF " + rtpMap.substr(0, rtpMap.find(' ')) +
                           "\nc=IN IP4 0.0.0.0\na=rtpmap:" + rtpMap + "\n";
        // One line per SSRC, all within a single media section. An empty list leaves the section
        // without an SSRC, which is how the tests build a source that lacks one.
        for (const auto ssrc : ssrcs) {
            text += "a=ssrc:" + std::to_string(ssrc) + " cname:archive\n";
        }
        return text;
    }
    std::shared_ptr<webrtc::IStreamSubscription> Subscribe(const std::shared_ptr<webrtc::IStreamOrigin>& origin) {
        return services_.streams.streamFactory->CreateStreamSubscription(origin);
    }

    // A connection whose remote streams are given and whose local description has a VP8 video section.
    std::shared_ptr<NiceMock<webrtc::test::MockRtcPeerConnection>> Connection(
        const std::vector<std::shared_ptr<webrtc::IMediaStream>>& streams) {
        auto connection = std::make_shared<NiceMock<webrtc::test::MockRtcPeerConnection>>();
        // The count and the list come from the same vector, so the two calls cannot disagree.
        ON_CALL(*connection, GetNumberOfRemoteStreams()).WillByDefault(Return(static_cast<uint32_t>(streams.size())));
        ON_CALL(*connection, GetRemoteStreams()).WillByDefault(Return(streams));
        auto local = std::make_shared<webrtc::RtcSessionDescription>();
        // The local side offers opus as 111 and VP8 as 100, and no H.264. The transcoding test
        // depends on that gap, so adding an H.264 section here would change its outcome.
        local->sdp = services_.streams.Read(webrtc::test::StreamTestServices::SessionLines() + Audio(1) + Video({2}));
        ON_CALL(*connection, GetLocalDescription()).WillByDefault(Return(local));
        return connection;
    }

    webrtc::ArchiveRequestParametersType Request(const std::string& fileName, bool audio = true,
                                                 bool video = true) const {
        webrtc::ArchiveRequestParametersType request;
        request.archiveAudio = audio;
        request.archiveVideo = video;
        // Reports expect directory and name joined with a slash: "b" becomes "/tmp/a/b".
        request.directory = "/tmp/a";
        request.fileName = fileName;
        return request;
    }

    // Members are constructed in declaration order, and each of the following ones uses those
    // above it: the factory takes the services and the synchronisation factory, and the handler
    // takes the pipeline factory. Moving one up would pass on something not yet constructed.
    media::test::TranscoderTestServices services_;
    const std::shared_ptr<CountingSynchronizationFactory> synchronization_ =
        std::make_shared<CountingSynchronizationFactory>();
    // The arguments are positional and many are null, so a changed constructor signature needs
    // care here. Passing synchronization_ is what makes the subscription counts visible to the
    // tests.
    const std::shared_ptr<ArchivePipelineFactory> factory_ = std::make_shared<ArchivePipelineFactory>(
        services_.bufferFactory, services_.payloadFactory, services_.payloadPipelineFactory,
        services_.renderDeviceFactory,
        std::make_shared<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>(services_.timeProvider),
        services_.controlPackets, services_.timeProvider, services_.threads, nullptr, nullptr,
        services_.streams.disposableFactory, services_.eventHandlerFactory, services_.observables, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, synchronization_, std::make_shared<ClockRateResolverFactory>());
    const std::shared_ptr<ArchiveRequestHandler> handler_ = std::make_shared<ArchiveRequestHandler>(
        std::make_shared<environment::PathNormalizer>(), services_.streams.streamManager, factory_,
        services_.streams.disposableFactory, services_.transcoders);
};

// Calls the factory directly with full paths. The second column holds the extension expected in
// the report, or null when the extension is recognised. Matching is case-sensitive, as ".webm"
// passes while ".WEBM" is reported, and a path without an extension is reported with empty
// brackets.
TEST_F(ArchiveRequestsTest, EveryKindOfArchiveEndsWithoutAContainerWriterAfterItsStages) {
    const pipeline::test::ScopedUnthrottledChecks unthrottled;
    struct Case {
        const char* path;
        const char* unparsedExtension;
    };
    const std::vector<Case> cases = {
        {"/tmp/a/b.webm", nullptr}, {"/tmp/a/b.webmpipe", nullptr}, {"/tmp/a/b.chkm", nullptr},
        {"/tmp/a/b.WEBM", ".WEBM"}, {"/tmp/a/b.mkv", ".mkv"},       {"/tmp/a/b", ""},
    };
    const auto audio = Origin(Audio(1111));
    // Two SSRCs in one section still make a single subscription, so the expected total below is 2
    // (one audio, one video) and not 3.
    const auto video = Origin(Video({11, 22}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Created inside the loop because the expected counts are per case: three of the paths
        // each produce one extension report.
        const ::tavrin::test::ExpectedDebugAssertions expected;
        const auto audioSubscription = Subscribe(audio);
        const auto videoSubscription = Subscribe(video);
        const auto text =
            ExceptionText([&]() { factory_->CreateArchivePipeline(c.path, {audioSubscription}, videoSubscription); });
        EXPECT_NE(text.find(kNoLibwebm), std::string::npos) << text;
        ASSERT_TRUE(synchronization_->last);
        EXPECT_EQ(synchronization_->last->subscriptions, 2u) << "audio and video share one service";
        EXPECT_EQ(synchronization_->last->built, 1);
        const std::string report =
            c.unparsedExtension == nullptr
                ? ""
                : std::string("Unable to parse extension [") + c.unparsedExtension + "] for file [" + c.path + "]";
        // The prefix is counted first, so a second report naming another extension would also be
        // noticed. The full text is checked afterwards, for example "Unable to parse extension
        // [.mkv] for file [/tmp/a/b.mkv]".
        EXPECT_EQ(expected.CountContaining("Unable to parse extension ["), c.unparsedExtension == nullptr ? 0u : 1u);
        if (!report.empty()) {
            EXPECT_EQ(expected.CountContaining(report), 1u);
        }
        // Nothing stays behind: the stages, their threads and every reference to the subscriptions go.
        EXPECT_EQ(audioSubscription.use_count(), 1);
        EXPECT_EQ(videoSubscription.use_count(), 1);
    }
}

// Shows that the two inputs are treated differently: video without an SSRC gets as far as the
// missing writer, whereas a subscription without one in the audio list is refused earlier with its
// own message.
TEST_F(ArchiveRequestsTest, SubscriptionsWithoutAnSsrcOrWithoutVideoStillFailForWantOfAWriter) {
    const auto audio = Subscribe(Origin(Audio(1111)));
    EXPECT_NE(ExceptionText([&]() {
                  factory_->CreateArchivePipeline("/tmp/x.webm", {audio, audio}, boost::none);
              }).find(kNoLibwebm),
              std::string::npos);
    // The same audio subscription was passed twice and is counted twice, so duplicates are not
    // merged on the way to the synchronisation builder.
    EXPECT_EQ(synchronization_->last->subscriptions, 2u);
    const auto noSsrc = Subscribe(Origin(Video({})));
    EXPECT_NE(ExceptionText([&]() { factory_->CreateArchivePipeline("/tmp/x.webm", {}, noSsrc); }).find(kNoLibwebm),
              std::string::npos);
    const auto badAudio = Subscribe(Origin(Video({})));
    EXPECT_NE(ExceptionText([&]() {
                  factory_->CreateArchivePipeline("/tmp/x.webm", {badAudio}, boost::none);
              }).find("Unable to obtain SSRC from SDP"),
              std::string::npos);
}

// Goes through the handler, which has to choose a stream and its tracks before calling the
// factory. Cases refused during that choice must not create a synchronisation builder; the others
// must reach the missing writer with the expected number of subscriptions.
TEST_F(ArchiveRequestsTest, RequestsPickTheFirstLiveStreamAndRefuseWhatCannotBeArchived) {
    const pipeline::test::ScopedUnthrottledChecks unthrottled;
    const auto opus = Origin(Audio(1111));
    const auto pcmu = Origin(Audio(1112, "0 PCMU/8000"));
    const auto vp8 = Origin(Video({2222}));
    // Holds two audio tracks and one video track, but PCMU is not archivable. Asking for both
    // kinds therefore synchronises opus and VP8, giving 2, and asking for audio alone gives 1.
    const auto live = std::make_shared<ArchiveMediaStream>(
        webrtc::IMediaStream::Tracks{std::make_shared<ArchiveTrack>(opus), std::make_shared<ArchiveTrack>(pcmu)},
        webrtc::IMediaStream::Tracks{std::make_shared<ArchiveTrack>(vp8)}, false);
    const auto ended =
        std::make_shared<ArchiveMediaStream>(webrtc::IMediaStream::Tracks{}, webrtc::IMediaStream::Tracks{}, true);

    struct Case {
        const char* name;
        std::vector<std::shared_ptr<webrtc::IMediaStream>> streams;
        webrtc::ArchiveRequestParametersType request;
        const char* failure;
        // Subscriptions synchronised: archivable audio tracks plus video.
        size_t synchronised;
    };
    const std::vector<Case> cases = {
        {"no remote stream", {}, Request("b.webm"), "The number of remote streams [0] needs to be greater than 0.", 0},
        {"only ended streams",
         {ended},
         Request("b.webm"),
         "We need to be able to retrieve a media stream from peer connection",
         0},
        {"ended then live: PCMU is left out", {ended, live}, Request("b.webm"), kNoLibwebm, 2},
        {"video only", {live}, Request("b.chkm", false, true), kNoLibwebm, 1},
        {"audio only", {live}, Request("b.webm", true, false), kNoLibwebm, 1},
        {"neither", {live}, Request("b.webm", false, false), kNoLibwebm, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the builder left by the previous case. Without this, the check that a refused
        // request created none would find the old one.
        synchronization_->last.reset();
        const auto connection = Connection(c.streams);
        std::shared_ptr<webrtc::IArchivePipeline> pipeline;
        const auto text = ExceptionText([&]() { handler_->HandleArchiveRequest(c.request, connection, &pipeline); });
        EXPECT_NE(text.find(c.failure), std::string::npos) << text;
        EXPECT_FALSE(pipeline);
        // Wrapped in std::string to compare characters; comparing the two pointers would test
        // addresses instead.
        if (std::string(c.failure) == kNoLibwebm) {
            ASSERT_TRUE(synchronization_->last);
            EXPECT_EQ(synchronization_->last->subscriptions, c.synchronised);
        } else {
            EXPECT_FALSE(synchronization_->last);
        }
    }

    // Without a connection, or without a local description, nothing is looked up.
    std::shared_ptr<webrtc::IArchivePipeline> pipeline;
    EXPECT_NE(ExceptionText([&]() {
                  handler_->HandleArchiveRequest(Request("b.webm"), nullptr, &pipeline);
              }).find("An archive request needs a peer connection"),
              std::string::npos);
    // A live stream is supplied so that the missing local description is the only reason left to
    // refuse. The ON_CALL that follows overrides the default set in Connection, since gMock
    // prefers the most recently set matching action.
    const auto withoutDescription = Connection({live});
    ON_CALL(*withoutDescription, GetLocalDescription()).WillByDefault(Return(nullptr));
    EXPECT_NE(ExceptionText([&]() {
                  handler_->HandleArchiveRequest(Request("b.webm"), withoutDescription, &pipeline);
              }).find("Archiving needs the peer connection's local description"),
              std::string::npos);
}

// An unrecognised extension does not stop the request: it is reported once and creation still
// proceeds to the missing writer. The handler's wording, "Failed to parse extension ... for file
// path", differs from what the factory reports when called directly, so the two searches are not
// interchangeable.
TEST_F(ArchiveRequestsTest, UnknownExtensionsAreReportedAndArchivedAsWebm) {
    const pipeline::test::ScopedUnthrottledChecks unthrottled;
    const auto live = std::make_shared<ArchiveMediaStream>(
        webrtc::IMediaStream::Tracks{std::make_shared<ArchiveTrack>(Origin(Audio(1111)))},
        webrtc::IMediaStream::Tracks{std::make_shared<ArchiveTrack>(Origin(Video({2222})))}, false);
    for (const std::string name : {"b.WEBM", "b"}) {
        SCOPED_TRACE(name);
        const ::tavrin::test::ExpectedDebugAssertions expected;
        std::shared_ptr<webrtc::IArchivePipeline> pipeline;
        const auto text =
            ExceptionText([&]() { handler_->HandleArchiveRequest(Request(name), Connection({live}), &pipeline); });
        EXPECT_NE(text.find(kNoLibwebm), std::string::npos) << text;
        const std::string extension = name == "b" ? "" : ".WEBM";
        EXPECT_EQ(expected.CountContaining("Failed to parse extension [" + extension + "] for file path [/tmp/a/" +
                                           name + "]"),
                  1u);
        EXPECT_EQ(synchronization_->last->subscriptions, 2u) << "VP8 video is recorded untouched";
    }
}

// Compares a video track that can be transcoded with one that cannot. In the second case the
// archive is not refused; it continues with the audio, which shows as 1 subscription instead of 2.
TEST_F(ArchiveRequestsTest, VideoIsTranscodedWhereTheArchiveNeedsItOrLeftOutWhenItCannotBe) {
    const pipeline::test::ScopedUnthrottledChecks unthrottled;
    const auto audioTrack = std::make_shared<ArchiveTrack>(Origin(Audio(1111)));
    const auto vp8 = Origin(Video({2222}));
    const auto h264 = Origin(Video({3333}, "102 H264/90000"));
    struct Case {
        const char* name;
        std::shared_ptr<webrtc::IStreamOrigin> video;
        const char* fileName;
        const char* report;
        size_t synchronised;
    };
    const std::vector<Case> cases = {
        // Raised to 60 frames per second: VP8 is transcoded too.
        {"VP8 into a pipe archive", vp8, "b.webmpipe", nullptr, 2},
        // The local description offers no H.264 payload type to transcode from: audio alone.
        {"H.264 without a local payload type", h264, "b.webm",
         "Failed to get sdpRtpPayloadType from inputMediaProtocol=[H264]", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ::tavrin::test::ExpectedDebugAssertions expected;
        const auto live = std::make_shared<ArchiveMediaStream>(
            webrtc::IMediaStream::Tracks{audioTrack},
            webrtc::IMediaStream::Tracks{std::make_shared<ArchiveTrack>(c.video)}, false);
        std::shared_ptr<webrtc::IArchivePipeline> pipeline;
        const auto text = ExceptionText(
            [&]() { handler_->HandleArchiveRequest(Request(c.fileName), Connection({live}), &pipeline); });
        EXPECT_NE(text.find(kNoLibwebm), std::string::npos) << text;
        ASSERT_TRUE(synchronization_->last);
        EXPECT_EQ(synchronization_->last->subscriptions, c.synchronised);
        // A null report means the case makes no claim about assertions; it does not check that
        // there were none.
        if (c.report != nullptr) {
            EXPECT_EQ(expected.CountContaining(c.report), 1u);
        }
    }
}

}  // namespace
}  // namespace media
}  // namespace tavrin
