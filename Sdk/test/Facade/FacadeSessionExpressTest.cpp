/*
 * Runs a publisher and a subscriber end to end through the facade's Express interface against a
 * running media backend. A helper session issues the tokens, two Express objects go online, one
 * publishes the synthetic camera, and its stream id is then used to subscribe with the other. A
 * renderer made from the subscriber delivers frames, which are recorded and compared with the
 * camera's pictures. The steps depend on each other: session ids are needed for the stream tokens,
 * and the publisher's stream id is needed before subscribing. Completions arrive on another
 * thread, so answers are kept under a mutex while the test pumps the main queue and polls.
 */
#include "Sdk/Express/KovraExpressFactory.h"
#include "Sdk/Facade/TavrinExpressPublisherWrapper.h"
#include "Sdk/Facade/TavrinExpressSubscriberWrapper.h"
#include "Sdk/Facade/TavrinFrameNotificationWrapper.h"
#include "Sdk/Facade/TavrinKovraExpressFactory.h"
#include "Sdk/Facade/TavrinKovraExpressWrapper.h"
#include "Sdk/Facade/TavrinKovraWrapper.h"
#include "Sdk/Facade/TavrinMediaFormatConverter.h"
#include "Sdk/Facade/TavrinMediaStreamTrackWrapper.h"
#include "Sdk/Facade/TavrinRendererOptions.h"
#include "Sdk/Facade/TavrinRendererWrapper.h"
#include "Sdk/Facade/TavrinSubscribeOptionsBuilder.h"
#include "Sdk/Kovra/FrameNotification.h"

#include "../Api/Kovra/Session/MediaSessionFixture.h"
#include "../Api/Kovra/Session/PictureMatching.h"
#include "Api/Authentication/AdminApi.h"
#include "Api/Authentication/AuthenticationService.h"
#include "Api/Express/ExpressStreamMonitorFactory.h"
#include "Api/Express/KovraExpress.h"
#include "Api/Express/MonitoredExpressSubscriberFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/Thread.h"
#include "Facade/TavrinPublishOptionsWrapper.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace facade {
namespace {

using sdk::test::Answers;
using sdk::test::PumpMainQueueUntil;

// Used both as the recorder's size and as the count the test waits for, so the two always agree.
constexpr size_t kFacadeSessionPicturesToRender = 30;
// The core delivers these completions on the session's callback queue; the facade changes no thread.
constexpr const char* kFacadeSessionExpressThread = "Kovra-CallbackDispatchQueue";

// Shows the frame the facade hands the application as the core's notification, so that the pictures are
// recorded as the core's own tests record them.
class FacadeSessionFrame final : public tavrin::kovra::FrameNotification {
public:
    explicit FacadeSessionFrame(const TavrinFrameNotificationWrapper& frame) : frame_(frame) {}
    void Read(const std::function<void(media::NativeFrame*)>& callback) const override { frame_.read(callback); }
    void Read(tavrin::kovra::MediaFormat format,
              const std::function<void(media::NativeFrame*)>& callback) const override {
        // The core's format is turned into the public one, because the facade's read takes its own
        // enumeration.
        frame_.readWithFormat(TavrinMediaFormatConverter::fromCppEnum(format), callback);
    }
    void Write(media::NativeFrame* const& frame) const override { frame_.write(frame); }
    void Drop() const override { frame_.drop(); }

private:
    // Held by reference, so this adapter must not outlive the frame. The test makes it as a
    // temporary inside the frame callback, which keeps to that.
    const TavrinFrameNotificationWrapper& frame_;
};

// What one facade completion delivered, and on which thread.
template <typename Handle>
struct FacadeSessionAnswer {
    // Record runs on the delivering thread while the test polls Count from its own, so both take
    // this lock. The test reads the other fields directly, but only after Count has reported a
    // delivery, which relies on each completion being delivered once.
    std::mutex mutex;
    // A counter and not a flag, so that a test can also tell a single delivery from a repeated
    // one.
    size_t count = 0;
    TavrinRequestStatus status{};
    std::shared_ptr<Handle> handle;
    std::string thread;

    void Record(TavrinRequestStatus replied, std::shared_ptr<Handle> delivered) {
        std::lock_guard<std::mutex> lock(mutex);
        ++count;
        status = replied;
        handle = std::move(delivered);
        // Must be taken here, on the thread that runs the completion; asked for later, it would
        // name the test's own thread.
        thread = threading::Thread::GetThreadNameWithId(std::this_thread::get_id());
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }
};

// Two session Express objects against the backend program, each driven through the public interface only:
// one publishes the synthetic camera, the other subscribes and renders it through the facade's renderer
// and frame notifications; the pictures are compared with the camera's own.
class FacadeSessionExpressTest : public sdk::test::MediaSessionFixture {
protected:
    // Makes sure each core Express object is really destroyed before the base fixture is torn
    // down. Dropping the fixture's reference is not enough, since something else may still hold
    // the object for a moment, so the loop waits until it has expired. The wrappers made in a test
    // body are locals and are already gone by then.
    void TearDown() override {
        for (auto& express : expresses_) {
            // Taken before the reset, because afterwards nothing would be left to watch the object
            // through.
            std::weak_ptr<sdk::api::express::KovraExpress> weak = express;
            express.reset();
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weak.expired(); }));
        }
        expresses_.clear();
        MediaSessionFixture::TearDown();
    }

    // Turns the asynchronous token request into a blocking call. The callback writes to a local
    // through a reference, so the function waits for the answer before it returns. The checks are
    // EXPECT and not ASSERT because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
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

    // The core object made as the Express factory makes it, over a session of the backend program.
    std::shared_ptr<TavrinKovraExpressWrapper> NewExpress(const std::string& authenticationToken) {
        const auto session = NewSession(media_.baseUri);
        // The authentication service, the stream monitors and the Express object below all work
        // from this one context.
        const auto context = sdk::api::SdkContextProvider::instance_->GetOrCreateContext(
            sdk::api::SdkContext::Options::kDefault, nullptr);
        // Filled by TryCreate through its last argument; the authentication service and the
        // Express object both take it, so it has to come first.
        std::shared_ptr<sdk::api::authentication::AdminApi> admin;
        EXPECT_TRUE(sdk::api::authentication::AdminApi::TryCreate(
            system::Uri(media_.baseUri), boost::none, boost::none, {}, boost::none, boost::none, boost::none, true,
            sdk::api::authentication::AdminApi::Services::FromContext(*context),
            std::make_shared<logging::Logger>("AdminApi", boost::none, false), &admin));
        const auto service = std::make_shared<sdk::api::authentication::AuthenticationService>(
            admin, session, Options(), boost::none, authenticationToken, std::chrono::seconds(15), context,
            std::make_shared<logging::Logger>("Auth", boost::none, false));
        const auto monitors = std::make_shared<const sdk::api::express::ExpressStreamMonitorFactory>(
            context->GetStreamMonitorFactory(), context->GetDispatcherFactory(), context->GetTimerFactory(),
            context->GetBackoffPolicy());
        auto express = std::make_shared<sdk::api::express::KovraExpress>(
            admin, service, session, context, monitors, context->GetMonitoredExpressSubscriberFactory(),
            std::make_shared<logging::Logger>("Express", boost::none, false));
        // The fixture keeps the core object as well, so that TearDown can release it and wait for
        // its end; the test gets only the facade wrapper.
        expresses_.push_back(express);
        return std::make_shared<TavrinKovraExpressWrapper>(express);
    }

    // Blocks until the Express object reports that it is online and then returns its session id.
    // The order matters to the test, which puts these ids into stream tokens. The counter is
    // locked because the callback need not run on the thread that pumps the queue.
    std::string Online(const std::shared_ptr<TavrinKovraExpressWrapper>& express) {
        std::mutex mutex;
        size_t online = 0;
        express->waitForOnline([&] {
            std::lock_guard<std::mutex> lock(mutex);
            ++online;
        });
        EXPECT_TRUE(PumpMainQueueUntil([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return online > 0;
        }));
        const TavrinString id = express->kovra()->getSessionId();
        // A missing id becomes an empty string, which the test then rejects with its own
        // assertion.
        return id ? *id : std::string();
    }

    // The core objects behind the wrappers that NewExpress returned, kept until TearDown.
    std::vector<std::shared_ptr<sdk::api::express::KovraExpress>> expresses_;
};

TEST_F(FacadeSessionExpressTest, PublishesAndSubscribesTheSyntheticCameraThroughThePublicInterface) {
    ASSERT_TRUE(StartMediaBackend());
    std::string helperId;
    const auto helper = StartedMediaSession(&helperId);
    // Each side gets a token of its own from the same helper session.
    const auto publishing = NewExpress(AuthenticationToken(helper));
    const auto subscribing = NewExpress(AuthenticationToken(helper));
    const std::string publishingId = Online(publishing);
    const std::string subscribingId = Online(subscribing);
    ASSERT_FALSE(publishingId.empty());
    ASSERT_FALSE(subscribingId.empty());

    // These options come from the core's builder and are put into the facade's holder below,
    // whereas the subscribe options further down come from the facade's own builder.
    auto publish = tavrin::express::KovraExpressFactory::CreatePublishOptionsBuilder();
    publish->WithMediaConstraints(SyntheticCapture(false, true))
        .WithStreamToken(MediaStreamToken(helper, publishingId, ""))
        .WithTags({"camera"});
    FacadeSessionAnswer<TavrinExpressPublisherWrapper> published;
    publishing->publish(
        std::make_shared<TavrinPublishOptionsWrapper>(publish->BuildPublishOptions()),
        [&published](TavrinRequestStatus status, const std::shared_ptr<TavrinExpressPublisherWrapper>& publisher) {
            published.Record(status, publisher);
        });
    ASSERT_TRUE(PumpMainQueueUntil([&] { return published.Count() > 0; }));
    ASSERT_EQ(published.status, TavrinRequestStatus::Ok);
    ASSERT_NE(published.handle, nullptr);
    // Searched for as a part of the text, because the recorded string comes from
    // GetThreadNameWithId and need not be the bare name.
    EXPECT_NE(published.thread.find(kFacadeSessionExpressThread), std::string::npos) << published.thread;
    const TavrinString origin = published.handle->getStreamId();
    // The id is optional, so it is checked for presence first; it is dereferenced below when the
    // subscriber's token is made.
    ASSERT_TRUE(origin && !origin->empty());

    auto subscribe = TavrinKovraExpressFactory::createSubscribeOptionsBuilder();
    // The token joins the subscribing session with the publisher's stream, which is why the
    // publish answer had to arrive first.
    subscribe->withStreamId(origin)->withStreamToken(MediaStreamToken(helper, subscribingId, *origin));
    FacadeSessionAnswer<TavrinExpressSubscriberWrapper> subscribed;
    subscribing->subscribe(
        subscribe->buildSubscribeOptions(),
        [&subscribed](TavrinRequestStatus status, const std::shared_ptr<TavrinExpressSubscriberWrapper>& subscriber,
                      const std::shared_ptr<TavrinRendererWrapper>& renderer) {
            EXPECT_EQ(renderer, nullptr) << "no renderer was asked for";
            subscribed.Record(status, subscriber);
        });
    ASSERT_TRUE(PumpMainQueueUntil([&] { return subscribed.Count() > 0; }));
    ASSERT_EQ(subscribed.status, TavrinRequestStatus::Ok);
    ASSERT_NE(subscribed.handle, nullptr);
    EXPECT_NE(subscribed.thread.find(kFacadeSessionExpressThread), std::string::npos) << subscribed.thread;
    // The wait above is satisfied by one or more deliveries, so this separately checks that there
    // was just one.
    EXPECT_EQ(subscribed.Count(), 1u);
    const auto tracks = subscribed.handle->getVideoTracks();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_TRUE(subscribed.handle->getAudioTracks().empty());

    auto devices = std::make_shared<TavrinRendererOptions>();
    devices->setUseNullAudioDevice(true);
    const auto renderer = subscribed.handle->createRenderer(devices);
    ASSERT_NE(renderer, nullptr);
    // The surface is not used in this test; the pictures come from the frame callback set on the
    // track below.
    renderer->setRenderSurfaceReadyCallback([](const std::shared_ptr<TavrinRendererWrapper>&, const void*) {});
    sdk::test::PictureRecorder rendered(kFacadeSessionPicturesToRender);
    // Keeps the frame object beyond its callback on purpose, so that its use after rendering can
    // be tested.
    std::shared_ptr<TavrinFrameNotificationWrapper> firstFrame;
    std::mutex frameMutex;
    // Set before start() so that it is in place for the first frame. It captures locals by
    // reference, so they must stay alive while rendering runs; the recorder's callback is held by
    // value.
    renderer->setFrameReadyCallback(tracks.front(), [&, record = rendered.Callback()](
                                                        const std::shared_ptr<TavrinFrameNotificationWrapper>& frame) {
        {
            // The lock covers only the comparison of frame objects; the picture is recorded after
            // it is released.
            std::lock_guard<std::mutex> lock(frameMutex);
            if (!firstFrame) {
                firstFrame = frame;
            }
            EXPECT_EQ(frame, firstFrame) << "one object for every frame";
        }
        record(FacadeSessionFrame(*frame));
    });
    ASSERT_EQ(renderer->start(), TavrinRendererStartStatus::Ok);
    // A shortfall after 20 seconds is reported but does not end the test, so the renderer is still
    // stopped.
    EXPECT_TRUE(PumpMainQueueUntil([&] { return rendered.Count() >= kFacadeSessionPicturesToRender; },
                                   std::chrono::seconds(20)))
        << rendered.Count() << " pictures rendered";
    renderer->stop();
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        ASSERT_NE(firstFrame, nullptr);
        // The shared pointer keeps the object alive, but its frame is usable only while the
        // callback runs, so dropping it now must throw.
        EXPECT_THROW(firstFrame->drop(), system::TavrinException) << "no frame outside the function";
    }

    const auto pictures = rendered.Pictures();
    ASSERT_FALSE(pictures.empty());
    const size_t matching = sdk::test::CountCameraPictures(pictures);
    // Whole-number form of "at least 95 percent". With 30 pictures the right side is 2850, so 29
    // matches pass with 2900 and 28 fail with 2800.
    EXPECT_GE(matching * 100, pictures.size() * 95) << matching << " of " << pictures.size() << " at 30 dB or more";

    // The subscriber stops before the stream it plays is taken away, and both handles are dropped
    // while the fixture still holds the Express objects.
    subscribed.handle->stop();
    published.handle->stop(std::string("done"));
    subscribed.handle.reset();
    published.handle.reset();
}

}  // namespace
}  // namespace facade
}  // namespace tavrin
