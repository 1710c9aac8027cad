/*
 * Runs publish and subscribe calls through a backend program and judges them by the pictures that
 * reach the renderer. A helper session issues the authentication tokens and the stream tokens;
 * each Express object goes online first, because a stream token is made for a known session id.
 * Callbacks are recorded in Answers objects, which the test polls while pumping the main queue.
 * The backend is steered and watched through text lines in media_. Recorded objects are released
 * before TearDown, which checks that the Express objects really die.
 */
#include "Api/Express/KovraExpress.h"
#include "Sdk/Express/KovraExpressFactory.h"
#include "Sdk/Kovra/MediaStreamTrack.h"
#include "Sdk/Kovra/RendererOptions.h"

#include "../Api/Kovra/Session/MediaSessionFixture.h"
#include "../Api/Kovra/Session/PictureMatching.h"
#include "Common/Logging/Logger.h"
#include "CommonTest/CapturingLogSink.h"
#include "SdkTest/SessionExpressOverSession.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

constexpr size_t kSessionExpressPicturesToRender = 30;

// Two Express objects against the backend program: one publishes the synthetic camera, the other
// subscribes and renders it; the pictures are compared with the camera's own.
class SessionExpressMediaTest : public MediaSessionFixture {
protected:
    // Drops the fixture's reference to each Express object and waits for its destruction, as
    // another thread may hold it a little longer. The weak pointer makes a leak visible: a strong
    // reference left behind by a test fails here, before the base class cleans up.
    void TearDown() override {
        for (auto& express : expresses_) {
            std::weak_ptr<api::express::KovraExpress> weak = express;
            express.reset();
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weak.expired(); }));
        }
        expresses_.clear();
        MediaSessionFixture::TearDown();
    }

    // Turns the asynchronous token request into a plain return value by pumping the main queue
    // until the callback has recorded an answer. Failures are reported with EXPECT because the
    // ASSERT macros return without a value and do not compile in a method that returns one.
    std::string AuthenticationToken(const std::shared_ptr<KovraServer>& helper) {
        Answers answers;
        helper->IssueAuthenticationToken(
            media_.applicationId, media_.secret,
            [&answers](const std::shared_ptr<tavrin::kovra::Kovra>&, const RequestStatus& status,
                       const std::string& token) { answers.Record(status, token, nullptr); },
            {});
        EXPECT_TRUE(PumpMainQueueUntil([&] { return answers.Count() > 0; }));
        const auto answer = answers.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        return answer.text;
    }

    // Each call makes a new session for its object. The object is also kept in expresses_, so it
    // lives on when the caller's pointer goes, and TearDown does the final release.
    std::shared_ptr<api::express::KovraExpress> NewExpress(const std::string& authenticationToken) {
        auto express = CreateSessionExpressOverSession(NewSession(media_.baseUri), media_.baseUri, boost::none,
                                                       Options(), authenticationToken,
                                                       std::make_shared<logging::Logger>("Express", boost::none, false))
                           .express;
        expresses_.push_back(express);
        return express;
    }

    // The session id is read only after the wait for the online callback. Callers need it because
    // stream tokens are made for one particular session, and they treat an empty id as a failure.
    std::string Online(const std::shared_ptr<api::express::KovraExpress>& express) {
        Answers online;
        express->WaitForOnline([&online] { online.Record(RequestStatus::kOk, "online", nullptr); });
        EXPECT_TRUE(PumpMainQueueUntil([&] { return online.Count() > 0; }));
        return express->GetKovra()->GetSessionId();
    }

    // Subscribes to the publication with a stream token of the session; the callback's answers go to *answers.
    void SubscribeTo(const std::shared_ptr<api::express::KovraExpress>& express,
                     const std::shared_ptr<KovraServer>& helper, const std::string& sessionId,
                     const std::string& origin, Answers* answers) {
        // The callback can run again when the subscription restarts, adding a second answer to the
        // same object, so *answers must stay alive as long as the subscription can report. The
        // renderer it brings is ignored; the tests make their own.
        auto subscribe = tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder();
        subscribe->WithStreamId(origin).WithStreamToken(MediaStreamToken(helper, sessionId, origin));
        express->Subscribe(
            subscribe->BuildSubscribeOptions(),
            [answers](const RequestStatus& status,
                      const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                      const std::shared_ptr<tavrin::kovra::Renderer>&) { answers->Record(status, "", subscriber); });
    }

    // The stream id of the first download leg of the origin that the backend program made after its
    // `from`th line; empty when none came in time.
    std::string DownloadLeg(size_t from, const std::string& origin) {
        // The closing space keeps origin s1 from matching a line about s10.
        const std::string made = " DOWNLOAD from " + origin + " ";
        std::string leg;
        PumpMainQueueUntil([&] {
            // Each poll takes the lock anew and drops it before more pumping, so new lines can be
            // added in between.
            std::lock_guard<std::mutex> lock(media_.linesMutex);
            for (size_t index = from; index < media_.lines.size() && leg.empty(); ++index) {
                const std::string& line = media_.lines[index];
                const size_t end = line.find(made);
                // The leg id must be one word: the first space from position 4 has to be where the
                // DOWNLOAD text begins. For a line starting "LEG abc DOWNLOAD from s1 " both
                // searches give 7, and substr(4, 3) returns abc.
                if (line.rfind("LEG ", 0) == 0 && end != std::string::npos && line.find(' ', 4) == end) {
                    leg = line.substr(4, end - 4);
                }
            }
            return !leg.empty();
        });
        return leg;
    }

    // Sends the program a line; its answer, the first line after it that starts with `answer`.
    std::string Ask(const std::string& line, const std::string& answer) {
        // Counted before sending; counted afterwards, a quick answer could already lie behind the
        // mark and be missed. The result is empty when the line could not be sent or no answer
        // came, so a comparison with the expected text fails in both cases.
        const size_t from = media_.LineCount();
        if (!media_.Send(line)) {
            return "";
        }
        const auto lines = media_.AwaitLines(from, answer);
        return lines.empty() ? "" : lines.back();
    }

    // A renderer of the subscriber's camera that counts the pictures it shows and keeps the first ones.
    struct CountedRenderer {
        std::shared_ptr<tavrin::kovra::Renderer> renderer;
        // Shared with the frame callback, which holds its own copy of the pointer, so counting
        // goes on correctly after Render returns the struct by value.
        std::shared_ptr<std::atomic<size_t>> shown = std::make_shared<std::atomic<size_t>>(0);
        PictureRecorder kept{kSessionExpressPicturesToRender};
    };
    // The subscriber must have a video track, as front() is called without a check; the tests
    // assert the track count first. Both callbacks are set before Start so that no early picture
    // escapes the count. The count lets a test ask whether pictures still arrive, while the
    // recorder serves the comparison with the camera.
    CountedRenderer Render(const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber) {
        CountedRenderer rendered;
        tavrin::kovra::RendererOptions devices;
        devices.useNullAudioDevice = true;
        rendered.renderer = subscriber->CreateRenderer(devices);
        rendered.renderer->SetRenderSurfaceReadyCallback(
            [](const std::shared_ptr<tavrin::kovra::Renderer>&, const void*) {});
        rendered.renderer->SetFrameReadyCallback(
            subscriber->GetVideoTracks().front(),
            [shown = rendered.shown, keep = rendered.kept.Callback()](const tavrin::kovra::FrameNotification& frame) {
                ++*shown;
                keep(frame);
            });
        EXPECT_EQ(rendered.renderer->Start(), tavrin::kovra::RendererStartStatus::Ok);
        return rendered;
    }

    // Counts log lines, not occurrences: a message that holds the text twice adds one.
    static size_t CountLines(const tavrin::test::CapturingLogSink& log, const std::string& text) {
        size_t count = 0;
        for (const auto& line : log.Lines()) {
            count += line.message.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    std::vector<std::shared_ptr<api::express::KovraExpress>> expresses_;
};

TEST_F(SessionExpressMediaTest, TheSubscribersPicturesAreTheSyntheticCamerasOwn) {
    ASSERT_TRUE(StartMediaBackend());
    std::string helperId;
    const auto helper = StartedMediaSession(&helperId);
    const auto publishing = NewExpress(AuthenticationToken(helper));
    const auto subscribing = NewExpress(AuthenticationToken(helper));
    const std::string publishingId = Online(publishing);
    const std::string subscribingId = Online(subscribing);
    ASSERT_FALSE(publishingId.empty());
    ASSERT_FALSE(subscribingId.empty());

    Answers published;
    auto publish = tavrin::express::KovraExpressFactory::CreatePublishOptionsBuilder();
    // The publishing token is made with an empty stream id because the stream does not exist yet;
    // its id arrives with the publisher in the callback. The subscribing token further down names
    // that id.
    publish->WithMediaConstraints(SyntheticCapture(false, true))
        .WithStreamToken(MediaStreamToken(helper, publishingId, ""))
        .WithTags({"camera"});
    publishing->Publish(publish->BuildPublishOptions(),
                        tavrin::express::KovraExpress::PublishCallback(
                            [&published](const RequestStatus& status,
                                         const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher) {
                                published.Record(status, publisher ? publisher->GetStreamId() : "", publisher);
                            }));
    ASSERT_TRUE(PumpMainQueueUntil([&] { return published.Count() > 0; }));
    const auto publication = published.Wait();
    ASSERT_EQ(publication.status, RequestStatus::kOk);
    const std::string origin = publication.text;

    Answers subscribed;
    auto subscribe = tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder();
    subscribe->WithStreamId(origin).WithStreamToken(MediaStreamToken(helper, subscribingId, origin));
    subscribing->Subscribe(
        subscribe->BuildSubscribeOptions(),
        [&subscribed](const RequestStatus& status,
                      const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                      const std::shared_ptr<tavrin::kovra::Renderer>&) { subscribed.Record(status, "", subscriber); });
    ASSERT_TRUE(PumpMainQueueUntil([&] { return subscribed.Count() > 0; }));
    const auto subscription = subscribed.Wait();
    ASSERT_EQ(subscription.status, RequestStatus::kOk);
    // The cast does no check of its own; it holds because the callback above recorded an
    // ExpressSubscriber.
    const auto subscriber = std::static_pointer_cast<tavrin::express::ExpressSubscriber>(subscription.object);
    ASSERT_EQ(subscriber->GetVideoTracks().size(), 1u);

    tavrin::kovra::RendererOptions devices;
    devices.useNullAudioDevice = true;
    auto renderer = subscriber->CreateRenderer(devices);
    renderer->SetRenderSurfaceReadyCallback([](const std::shared_ptr<tavrin::kovra::Renderer>&, const void*) {});
    PictureRecorder rendered(kSessionExpressPicturesToRender);
    renderer->SetFrameReadyCallback(subscriber->GetVideoTracks().front(), rendered.Callback());
    ASSERT_EQ(renderer->Start(), tavrin::kovra::RendererStartStatus::Ok);
    EXPECT_TRUE(PumpMainQueueUntil([&] { return rendered.Count() >= kSessionExpressPicturesToRender; },
                                   std::chrono::seconds(20)))
        << rendered.Count() << " pictures rendered";
    renderer->Stop();

    const auto pictures = rendered.Pictures();
    // Without this, an empty set would pass the ratio below, since 0 >= 0.
    ASSERT_FALSE(pictures.empty());
    const size_t matching = CountCameraPictures(pictures);
    // Written as a product to stay in whole numbers. With 30 pictures the bar is 30 * 95 = 2850,
    // so 29 matches (2900) pass and 28 (2800) do not: one picture may differ.
    EXPECT_GE(matching * 100, pictures.size() * 95) << matching << " of " << pictures.size() << " at 30 dB or more";
    renderer.reset();
    subscribed.ReleaseObjects();
    published.ReleaseObjects();
}

// Both subscribers' connections drop and come back, and the backend has stopped sending one of them the camera:
// that subscriber's data monitor finds no data after its reconnection, its subscriber ends and the subscription
// restarts with a new one that shows the camera again. The other subscriber of the same publication saw data
// after its own reconnection and goes on with its first subscriber.
TEST_F(SessionExpressMediaTest, ASubscriberWithoutDataAfterItsReconnectionRestartsWhileTheOtherGoesOn) {
    ASSERT_TRUE(StartMediaBackend({"--silenceable-legs"}));
    std::string helperId;
    const auto helper = StartedMediaSession(&helperId);
    const auto publishing = NewExpress(AuthenticationToken(helper));
    const auto quiet = NewExpress(AuthenticationToken(helper));
    const auto loud = NewExpress(AuthenticationToken(helper));
    const std::string publishingId = Online(publishing);
    const std::string quietId = Online(quiet);
    const std::string loudId = Online(loud);
    ASSERT_FALSE(publishingId.empty() || quietId.empty() || loudId.empty());

    Answers published;
    auto publish = tavrin::express::KovraExpressFactory::CreatePublishOptionsBuilder();
    publish->WithMediaConstraints(SyntheticCapture(false, true))
        .WithStreamToken(MediaStreamToken(helper, publishingId, ""))
        .WithTags({"camera"});
    publishing->Publish(publish->BuildPublishOptions(),
                        tavrin::express::KovraExpress::PublishCallback(
                            [&published](const RequestStatus& status,
                                         const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher) {
                                published.Record(status, publisher ? publisher->GetStreamId() : "", publisher);
                            }));
    ASSERT_TRUE(PumpMainQueueUntil([&] { return published.Count() > 0; }));
    ASSERT_EQ(published.Wait().status, RequestStatus::kOk);
    const std::string origin = published.Wait().text;

    const tavrin::test::CapturingLogSink log;
    Answers quietAnswers;
    // The quiet subscriber goes first, and its leg is looked up before the other one subscribes.
    // Both legs come from the same origin and DownloadLeg matches by origin alone, so with both
    // present the wrong leg could be silenced.
    const size_t beforeQuiet = media_.LineCount();
    SubscribeTo(quiet, helper, quietId, origin, &quietAnswers);
    ASSERT_TRUE(PumpMainQueueUntil([&] { return quietAnswers.Count() > 0; }));
    ASSERT_EQ(quietAnswers.Wait().status, RequestStatus::kOk);
    const std::string quietLeg = DownloadLeg(beforeQuiet, origin);
    ASSERT_FALSE(quietLeg.empty());
    Answers loudAnswers;
    SubscribeTo(loud, helper, loudId, origin, &loudAnswers);
    ASSERT_TRUE(PumpMainQueueUntil([&] { return loudAnswers.Count() > 0; }));
    ASSERT_EQ(loudAnswers.Wait().status, RequestStatus::kOk);

    const auto firstQuiet = std::static_pointer_cast<tavrin::express::ExpressSubscriber>(quietAnswers.Wait().object);
    const auto firstLoud = std::static_pointer_cast<tavrin::express::ExpressSubscriber>(loudAnswers.Wait().object);
    ASSERT_EQ(firstQuiet->GetVideoTracks().size(), 1u);
    ASSERT_EQ(firstLoud->GetVideoTracks().size(), 1u);
    auto quietShown = Render(firstQuiet);
    auto loudShown = Render(firstLoud);
    // Both must be seen showing pictures first; otherwise a later lack of data would say nothing
    // about the reconnection.
    ASSERT_TRUE(PumpMainQueueUntil([&] { return *quietShown.shown >= 10 && *loudShown.shown >= 10; }))
        << *quietShown.shown << " and " << *loudShown.shown << " pictures shown";

    // Sending is switched off before the connections drop, so that no picture reaches the quiet
    // subscriber after its return and satisfies its monitor. Both connections are dropped, which
    // leaves the forwarding as the difference between the two subscribers.
    EXPECT_EQ(Ask("FORWARDING " + quietLeg + " off", "FORWARDING "), "FORWARDING " + quietLeg + " off");
    EXPECT_EQ(Ask("DROP_CONNECTION " + quietId, "DROP_CONNECTION "), "DROP_CONNECTION dropped=1");
    EXPECT_EQ(Ask("DROP_CONNECTION " + loudId, "DROP_CONNECTION "), "DROP_CONNECTION dropped=1");
    const std::string reconnected = "detected protocol reconnection";
    ASSERT_TRUE(PumpMainQueueUntil([&] { return CountLines(log, reconnected) >= 2; }, std::chrono::seconds(30)))
        << "both monitors see their protocol come back";
    // Taken once both reconnections are logged, so it is no earlier than either of them, and a
    // wait measured from it is long enough for both.
    const auto bothBack = std::chrono::steady_clock::now();
    const size_t loudBefore = *loudShown.shown;

    // The restart reports through the callback given to the first Subscribe call, so it shows up
    // as a second answer.
    ASSERT_TRUE(PumpMainQueueUntil([&] { return quietAnswers.Count() > 1; }, std::chrono::seconds(30)))
        << "the silent subscription did not restart";
    const auto second = quietAnswers.Wait(2);
    ASSERT_EQ(second.status, RequestStatus::kOk);
    const auto secondQuiet = std::static_pointer_cast<tavrin::express::ExpressSubscriber>(second.object);
    ASSERT_NE(secondQuiet, firstQuiet);
    EXPECT_TRUE(firstQuiet->HasEnded());
    EXPECT_TRUE(log.Contains("Restarting stream because it was ended with [custom-no-data]"));
    ASSERT_EQ(secondQuiet->GetVideoTracks().size(), 1u);
    // The first renderer is tied to a track of the ended subscriber, so the new subscriber needs
    // one of its own, with a fresh recorder.
    quietShown.renderer->Stop();
    auto restartedShown = Render(secondQuiet);
    EXPECT_TRUE(PumpMainQueueUntil([&] { return restartedShown.kept.Count() >= kSessionExpressPicturesToRender; }))
        << restartedShown.kept.Count() << " pictures after the restart";
    const auto pictures = restartedShown.kept.Pictures();
    const size_t matching = CountCameraPictures(pictures);
    EXPECT_GE(matching * 100, pictures.size() * 95) << matching << " of " << pictures.size() << " at 30 dB or more";

    // The other subscriber's own wait after its reconnection (5 s) is over: it ended on data.
    PumpMainQueueUntil([&] { return std::chrono::steady_clock::now() >= bothBack + std::chrono::seconds(6); });
    // One timeout is expected, the quiet subscriber's; a second would mean that the other monitor
    // gave up too. The wait above runs to 6 s after bothBack, one more than the monitor's 5 s, so
    // a late timeout would be in the log by now.
    EXPECT_EQ(CountLines(log, "timed out while waiting for data from stream after a protocol reconnection"), 1u);
    EXPECT_EQ(loudAnswers.Count(), 1u);
    EXPECT_FALSE(firstLoud->HasEnded());
    // From a count of 40 at the reconnection, at least 51 are needed here, so a few pictures still
    // on their way would not be enough.
    EXPECT_GT(*loudShown.shown, loudBefore + 10) << "the other subscriber kept showing the camera";

    restartedShown.renderer->Stop();
    loudShown.renderer->Stop();
    quietShown.renderer.reset();
    restartedShown.renderer.reset();
    loudShown.renderer.reset();
    quietAnswers.ReleaseObjects();
    loudAnswers.ReleaseObjects();
    published.ReleaseObjects();
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
