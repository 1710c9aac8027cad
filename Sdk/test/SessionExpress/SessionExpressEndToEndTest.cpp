/*
 * Drives Express objects through a full round trip: one publishes, another subscribes to the
 * published stream id, and the subscription is ended by a command to the backend and has to come
 * back by itself. The backend must be started first, because its address and credentials feed the
 * options and the environment that the objects are made from. Callbacks are collected in
 * recorders, and the test thread pumps the main queue until the expected number has arrived. The
 * fixture keeps a reference to what it creates, so that teardown can release the Express objects
 * and then shut down their sessions.
 */
#include "Api/Express/KovraExpressOptionsBuilder.h"
#include "Sdk/Express/ExpressPublisher.h"
#include "Sdk/Express/ExpressSubscriber.h"
#include "Sdk/Express/KovraExpressFactory.h"
#include "Sdk/Kovra/KovraInitializeOptions.h"
#include "Sdk/Kovra/MediaStreamTrack.h"
#include "Sdk/Kovra/RendererOptions.h"

#include "../Api/Kovra/Session/MediaSessionFixture.h"
#include "../Api/Kovra/Session/PictureMatching.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

// The 95 % rule below turns these counts into tolerances: 30 pictures allow one mismatch (29 * 100
// = 2900 >= 2850, but 28 * 100 = 2800 is too little), while 10 allow none (9 * 100 = 900 < 950).
constexpr size_t kSessionExpressEndToEndPictures = 30;
constexpr size_t kSessionExpressEndToEndPicturesAfterRestart = 10;
// Compared as a prefix, so a thread name with something appended still matches.
constexpr const char* kSessionExpressEndToEndCallbackThread = "Kovra-CallbackDispatchQueue";

// Express objects made as an application makes them: the backend program's URI in the options, its
// application's id and secret and its CA in the environment, and nothing else. Every token (the sessions'
// and the streams') comes from the admin routes over HTTPS.
class SessionExpressEndToEndTest : public MediaSessionFixture {
protected:
    // Runs after the test body has returned, so the body's own shared pointers are gone and the
    // ones in the vector should be the last.
    void TearDown() override {
        for (auto& express : expresses_) {
            // Taken before the reset, as the session is shut down after the Express object that
            // hands it out is gone.
            const auto session = express->GetKovra();
            std::weak_ptr<tavrin::express::KovraExpress> weak = express;
            express.reset();
            // Polled because the last reference may be dropped on another thread. A timeout is
            // reported but still lets the shutdown and the environment cleanup below run.
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weak.expired(); }));
            session->Shutdown();
        }
        expresses_.clear();
        // The environment belongs to the whole process, so variables left set would reach the
        // tests that follow.
        unsetenv("TAVRIN_APPLICATION_ID");
        unsetenv("TAVRIN_SECRET");
        MediaSessionFixture::TearDown();
    }

    // Returns false with the environment untouched when the backend doesn't start; otherwise
    // existing values of both variables are overwritten.
    bool StartBackendWithCredentialsInTheEnvironment() {
        if (!StartMediaBackend()) {
            return false;
        }
        setenv("TAVRIN_APPLICATION_ID", media_.applicationId.c_str(), 1);
        setenv("TAVRIN_SECRET", media_.secret.c_str(), 1);
        return true;
    }

    std::shared_ptr<tavrin::express::KovraExpress> NewExpress() {
        tavrin::kovra::KovraInitializeOptions initialization;
        initialization.EnableProcessTerminationSignalHandling = false;
        initialization.ConfigureLogging = false;
        api::express::KovraExpressOptionsBuilder builder;
        builder.WithKovraUri(media_.baseUri).WithKovraInitializationOptions(initialization);
        // Without a given session the factory has to provide one, which the test reads back
        // through GetKovra().
        auto express = tavrin::express::KovraExpressFactory::CreateKovraExpressWithOptionalKovraInstance(
            builder.BuildKovraExpressOptions(), nullptr);
        EXPECT_NE(express, nullptr);
        // Null is kept out of the vector, since TearDown dereferences what it finds there.
        if (express) {
            expresses_.push_back(express);
        }
        return express;
    }

    static bool Online(const std::shared_ptr<tavrin::express::KovraExpress>& express) {
        Answers online;
        express->WaitForOnline([&online] { online.Record(RequestStatus::kOk, "online", nullptr); });
        return PumpMainQueueUntil([&] { return online.Count() > 0; });
    }

    // Renders the subscriber's video until `count` pictures came (or 20 s passed); the pictures.
    static std::vector<PictureRecorder::Picture> Render(
        const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber, size_t count) {
        // The frame callback below is attached to the front track, so there must be exactly one.
        // The empty result makes the caller's check for pictures fail as well.
        if (subscriber->GetVideoTracks().size() != 1) {
            ADD_FAILURE() << subscriber->GetVideoTracks().size() << " video tracks";
            return {};
        }
        tavrin::kovra::RendererOptions devices;
        devices.useNullAudioDevice = true;
        auto renderer = subscriber->CreateRenderer(devices);
        // Does nothing with the surface: the pictures are collected through the frame callback
        // instead.
        renderer->SetRenderSurfaceReadyCallback([](const std::shared_ptr<tavrin::kovra::Renderer>&, const void*) {});
        PictureRecorder rendered(count);
        renderer->SetFrameReadyCallback(subscriber->GetVideoTracks().front(), rendered.Callback());
        EXPECT_EQ(renderer->Start(), tavrin::kovra::RendererStartStatus::Ok);
        // A timeout is recorded without leaving the function, so the renderer is still stopped and
        // the caller gets the pictures that did come.
        EXPECT_TRUE(PumpMainQueueUntil([&] { return rendered.Count() >= count; }, std::chrono::seconds(20)))
            << rendered.Count() << " pictures rendered";
        // Stopped before the pictures are read and before the local recorder goes out of scope.
        renderer->Stop();
        return rendered.Pictures();
    }

    std::vector<std::shared_ptr<tavrin::express::KovraExpress>> expresses_;
};

// One object publishes the synthetic camera and another subscribes to it, each with its own admin-issued
// stream token; the subscriber renders the camera's pictures. Once the backend ends the subscription for
// maintenance, it is subscribed again by itself, called back once more, and renders the camera again.
TEST_F(SessionExpressEndToEndTest, PublishesSubscribesAndResubscribesAfterMaintenanceWithAdminIssuedTokens) {
    ASSERT_TRUE(StartBackendWithCredentialsInTheEnvironment());
    const auto publishing = NewExpress();
    const auto subscribing = NewExpress();
    ASSERT_TRUE(publishing && subscribing);
    ASSERT_TRUE(Online(publishing));
    ASSERT_TRUE(Online(subscribing));
    // Different session ids show that the stream passes from one session to another.
    EXPECT_NE(publishing->GetKovra()->GetSessionId(), subscribing->GetKovra()->GetSessionId());

    Answers published;
    auto publish = tavrin::express::KovraExpressFactory::CreatePublishOptionsBuilder();
    publish->WithMediaConstraints(SyntheticCapture(false, true)).WithTags({"camera"});
    publishing->Publish(
        publish->BuildPublishOptions(),
        [&published](const RequestStatus& status, const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher) {
            // The stream id travels as the answer's text; a missing publisher gives an empty one,
            // which the check on `origin` catches.
            published.Record(status, publisher ? publisher->GetStreamId() : "", publisher);
        });
    ASSERT_TRUE(PumpMainQueueUntil([&] { return published.Count() > 0; }));
    const auto publication = published.Wait();
    ASSERT_EQ(publication.status, RequestStatus::kOk);
    const std::string origin = publication.text;
    ASSERT_FALSE(origin.empty());

    // Collects both calls of the one subscribe callback: the first answer and the one after the
    // maintenance end.
    Answers subscribed;
    auto subscribe = tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder();
    subscribe->WithStreamId(origin);
    subscribing->Subscribe(
        subscribe->BuildSubscribeOptions(),
        [&subscribed](const RequestStatus& status,
                      const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                      const std::shared_ptr<tavrin::kovra::Renderer>&) { subscribed.Record(status, "", subscriber); });
    ASSERT_TRUE(PumpMainQueueUntil([&] { return subscribed.Count() > 0; }));
    const auto first = subscribed.Wait(1);
    ASSERT_EQ(first.status, RequestStatus::kOk);
    // rfind with position 0 can match at the start alone, so a result of 0 means "begins with".
    EXPECT_EQ(first.thread.rfind(kSessionExpressEndToEndCallbackThread, 0), 0u) << first.thread;
    // The cast checks nothing at run time; it holds because the subscribe callback is what records
    // into `subscribed`, and it stores an ExpressSubscriber.
    const auto firstSubscriber = std::static_pointer_cast<tavrin::express::ExpressSubscriber>(first.object);

    const auto pictures = Render(firstSubscriber, kSessionExpressEndToEndPictures);
    ASSERT_FALSE(pictures.empty());
    const size_t matching = CountCameraPictures(pictures);
    EXPECT_GE(matching * 100, pictures.size() * 95) << matching << " of " << pictures.size() << " at 30 dB or more";

    // Counted before the command is sent, so that the wait looks at the lines that follow and not
    // at earlier output.
    const size_t from = media_.LineCount();
    ASSERT_TRUE(media_.Send("END_SUBSCRIPTIONS " + origin + " maintenance"));
    const auto lines = media_.AwaitLines(from, "END_SUBSCRIPTIONS ");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "END_SUBSCRIPTIONS ended=1");

    // Nothing here subscribes again: a second call can come only from the original Subscribe.
    ASSERT_TRUE(PumpMainQueueUntil([&] { return subscribed.Count() > 1; }, std::chrono::seconds(30)))
        << "not called back after the end for maintenance";
    const auto second = subscribed.Wait(2);
    ASSERT_EQ(second.status, RequestStatus::kOk);
    EXPECT_EQ(second.thread.rfind(kSessionExpressEndToEndCallbackThread, 0), 0u) << second.thread;
    EXPECT_TRUE(firstSubscriber->HasEnded());
    const auto secondSubscriber = std::static_pointer_cast<tavrin::express::ExpressSubscriber>(second.object);
    // The restart must deliver a new subscriber; the old one stays ended.
    ASSERT_NE(secondSubscriber, firstSubscriber);
    EXPECT_FALSE(secondSubscriber->HasEnded());
    const auto again = Render(secondSubscriber, kSessionExpressEndToEndPicturesAfterRestart);
    ASSERT_FALSE(again.empty());
    const size_t matchingAgain = CountCameraPictures(again);
    EXPECT_GE(matchingAgain * 100, again.size() * 95)
        << matchingAgain << " of " << again.size() << " after the restart";
    // Checked after the second rendering, which gives a surplus restart time to show up.
    EXPECT_EQ(subscribed.Count(), 2u) << "one restart only";

    subscribed.ReleaseObjects();
    published.ReleaseObjects();
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
