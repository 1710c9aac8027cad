#include "Api/Authentication/AdminApi.h"
#include "Api/Authentication/AuthenticationService.h"
#include "Api/Express/ExpressStreamMonitorFactory.h"
#include "Api/Express/KovraExpress.h"
#include "Api/Express/MonitoredExpressSubscriberFactory.h"
#include "Sdk/Express/KovraExpressFactory.h"
#include "Sdk/Kovra/MediaStreamTrack.h"
#include "Sdk/Kovra/RendererOptions.h"

#include "../Api/Kovra/Session/MediaSessionFixture.h"
#include "../Api/Kovra/Session/PictureMatching.h"
#include "Common/Logging/Logger.h"

#include <chrono>
#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

constexpr size_t kSessionExpressPicturesToRender = 30;

// Two Express objects against the backend program: one publishes the synthetic camera, the other
// subscribes and renders it; the pictures are compared with the camera's own.
class SessionExpressMediaTest : public MediaSessionFixture {
protected:
    void TearDown() override {
        for (auto& express : expresses_) {
            std::weak_ptr<api::express::KovraExpress> weak = express;
            express.reset();
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weak.expired(); }));
        }
        expresses_.clear();
        MediaSessionFixture::TearDown();
    }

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

    std::shared_ptr<api::express::KovraExpress> NewExpress(const std::string& authenticationToken) {
        const auto session = NewSession(media_.baseUri);
        const auto context =
            api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
        std::shared_ptr<api::authentication::AdminApi> admin;
        EXPECT_TRUE(api::authentication::AdminApi::TryCreate(
            system::Uri(media_.baseUri), boost::none, boost::none, {}, boost::none, boost::none, boost::none, true,
            api::authentication::AdminApi::Services::FromContext(*context),
            std::make_shared<logging::Logger>("AdminApi", boost::none, false), &admin));
        const auto service = std::make_shared<api::authentication::AuthenticationService>(
            admin, session, Options(), boost::none, authenticationToken, std::chrono::seconds(15), context,
            std::make_shared<logging::Logger>("Auth", boost::none, false));
        const auto monitors = std::make_shared<const api::express::ExpressStreamMonitorFactory>(
            context->GetStreamMonitorFactory(), context->GetDispatcherFactory(), context->GetTimerFactory(),
            context->GetBackoffPolicy());
        auto express = std::make_shared<api::express::KovraExpress>(
            admin, service, session, context, monitors, context->GetMonitoredExpressSubscriberFactory(),
            std::make_shared<logging::Logger>("Express", boost::none, false));
        expresses_.push_back(express);
        return express;
    }

    std::string Online(const std::shared_ptr<api::express::KovraExpress>& express) {
        Answers online;
        express->WaitForOnline([&online] { online.Record(RequestStatus::kOk, "online", nullptr); });
        EXPECT_TRUE(PumpMainQueueUntil([&] { return online.Count() > 0; }));
        return express->GetKovra()->GetSessionId();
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
    ASSERT_FALSE(pictures.empty());
    const size_t matching = CountCameraPictures(pictures);
    EXPECT_GE(matching * 100, pictures.size() * 95) << matching << " of " << pictures.size() << " at 30 dB or more";
    renderer.reset();
    subscribed.ReleaseObjects();
    published.ReleaseObjects();
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
