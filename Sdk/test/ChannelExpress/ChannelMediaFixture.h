#pragma once

#include "Api/Authentication/AdminApi.h"
#include "Api/Authentication/AuthenticationService.h"
#include "Api/Express/ChannelExpress.h"
#include "Api/Express/ExpressChannelRoomService.h"
#include "Api/Express/ExpressStreamMonitorFactory.h"
#include "Api/Express/JoinChannelOptionsBuilder.h"
#include "Api/Express/JoinRoomOptionsBuilder.h"
#include "Api/Express/KovraExpress.h"
#include "Api/Express/MonitoredExpressSubscriberFactory.h"
#include "Api/Express/PublishOptionsBuilder.h"
#include "Api/Express/PublishToChannelOptionsBuilder.h"
#include "Api/Express/RoomExpress.h"
#include "Api/Express/WildcardTokenGeneratorFactory.h"
#include "Api/Room/ChannelOptionsBuilder.h"
#include "Sdk/Express/ExpressPublisher.h"
#include "Sdk/Express/ExpressSubscriber.h"
#include "Sdk/Kovra/MediaStreamTrack.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/Room.h"

#include "../Api/Kovra/Session/MediaSessionFixture.h"
#include "../Api/Kovra/Session/PictureMatching.h"
#include "Common/Logging/Logger.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"
#include "SdkTest/SessionExpressOverSession.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// What a channel's subscriber callback received, in order, with the instant of each.
class ChannelSubscriptions {
public:
    struct Subscription {
        tavrin::common::RequestStatus status;
        std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber;
        std::chrono::steady_clock::time_point at;
    };

    // Shares what it fills, so that it may outlive the recorder: the room service may still report.
    tavrin::express::ChannelExpress::SubscriberCallback Callback() const {
        return [state = state_](const tavrin::common::RequestStatus& status,
                                const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                                const std::shared_ptr<tavrin::kovra::Renderer>&) {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->received.push_back({status, subscriber, std::chrono::steady_clock::now()});
        };
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->received.size();
    }
    // The n-th (1-based); a 0 status when there is none yet.
    Subscription Get(size_t n) const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return n >= 1 && n <= state_->received.size() ? state_->received[n - 1] : Subscription{};
    }
    // The 1-based index of the first subscription that plays (200), 0 while none does: a viewer that joins
    // before the presenter's stream is announced first hears 299.
    size_t FirstPlaying() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        for (size_t n = 0; n < state_->received.size(); ++n) {
            if (state_->received[n].status == tavrin::common::RequestStatus::kOk) {
                return n + 1;
            }
        }
        return 0;
    }
    void Release() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->received.clear();
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<Subscription> received;
    };
    const std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Channel Express objects over sessions of the backend program, whose legs forward a presenter's synthetic
// camera to the viewers; the viewers' pictures are compared with the camera's own.
class ChannelMediaFixture : public MediaSessionFixture {
protected:
    using RoomServicePointer = std::shared_ptr<tavrin::room::RoomService>;
    using PublisherPointer = std::shared_ptr<tavrin::express::ExpressPublisher>;

    static constexpr size_t kChannelMediaPicturesToRender = 30;

    void SetUp() override {
        MediaSessionFixture::SetUp();
        ASSERT_TRUE(StartMediaBackend());
        helper_ = StartedMediaSession(&helperId_);
    }

    void TearDown() override {
        if (HasFailure()) {
            std::lock_guard<std::mutex> lock(media_.linesMutex);
            for (const auto& line : media_.lines) {
                std::cerr << "BACKEND " << line.substr(0, 300) << std::endl;
            }
        }
        for (auto& renderer : renderers_) {
            renderer->Stop();
        }
        renderers_.clear();
        ReleaseAll(&channelExpresses_);
        ReleaseAll(&roomExpresses_);
        ReleaseAll(&expresses_);
        helper_.reset();
        MediaSessionFixture::TearDown();
    }

    template <typename T>
    static void ReleaseAll(std::vector<std::shared_ptr<T>>* objects) {
        for (auto& object : *objects) {
            std::weak_ptr<T> weak = object;
            object.reset();
            EXPECT_TRUE(PumpMainQueueUntil([&] { return weak.expired(); }));
        }
        objects->clear();
    }

    std::string AuthenticationToken() {
        Answers answers;
        helper_->IssueAuthenticationToken(
            media_.applicationId, media_.secret,
            [&answers](const std::shared_ptr<tavrin::kovra::Kovra>&, const RequestStatus& status,
                       const std::string& token) { answers.Record(status, token, nullptr); },
            {});
        EXPECT_TRUE(PumpMainQueueUntil([&] { return answers.Count() > 0; }));
        const auto answer = answers.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        return answer.text;
    }

    // A Channel Express object over a new session of the backend program, online; its session id. Its admin
    // client asks the application's backend for stream tokens, so presenters announce wildcard tokens.
    std::shared_ptr<api::express::ChannelExpress> NewChannelExpress(std::string* sessionId) {
        const auto logger = std::make_shared<logging::Logger>("Express", boost::none, false);
        const auto made =
            CreateSessionExpressOverSession(NewSession(media_.baseUri), media_.baseUri, media_.baseUri + "/backend/",
                                            Options(), AuthenticationToken(), logger);
        const auto& context = made.context;
        const auto& admin = made.admin;
        const auto& express = made.express;
        expresses_.push_back(express);
        auto roomExpress = std::make_shared<api::express::RoomExpress>(
            express, context,
            std::make_shared<const api::express::WildcardTokenGeneratorFactory>(
                context->GetTimerFactory(), admin, context->GetObservableFactory(), logger),
            logger);
        roomExpresses_.push_back(roomExpress);
        auto channelExpress = std::make_shared<api::express::ChannelExpress>(
            roomExpress, context, std::make_shared<logging::Logger>("Express", boost::none, false));
        channelExpresses_.push_back(channelExpress);
        Answers online;
        express->WaitForOnline([&online] { online.Record(RequestStatus::kOk, "online", nullptr); });
        EXPECT_TRUE(PumpMainQueueUntil([&] { return online.Count() > 0; }));
        *sessionId = express->GetKovra()->GetSessionId();
        return channelExpress;
    }

    // The id of a new channel.
    std::string CreateChannel(const std::shared_ptr<api::express::ChannelExpress>& channelExpress) {
        static std::atomic<int> next{0};
        api::room::ChannelOptionsBuilder builder;
        builder.WithName("Channel").WithAlias("media-channel-" + std::to_string(getpid()) + "-" +
                                              std::to_string(next++) + "-" + std::to_string(NowMilliseconds()));
        Answers created;
        channelExpress->CreateChannel(
            builder.BuildChannelOptions(),
            [&created](const RequestStatus& status, const std::shared_ptr<const tavrin::room::Room>& room) {
                created.Record(status, room ? room->GetRoomId() : "", nullptr);
            });
        EXPECT_TRUE(PumpMainQueueUntil([&] { return created.Count() > 0; }));
        const auto answer = created.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        return answer.text;
    }

    // The synthetic camera, or without video the synthetic microphone, published into the channel by a
    // presenter; empty when that failed. `roomService`, when given, receives the presenter's room service.
    PublisherPointer PublishCamera(const std::shared_ptr<api::express::ChannelExpress>& presenter,
                                   const std::string& sessionId, const std::string& channelId,
                                   const std::string& screenName, bool video = true,
                                   RoomServicePointer* roomService = nullptr) {
        api::express::PublishOptionsBuilder publish(
            std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
        publish.WithMediaConstraints(SyntheticCapture(!video, video))
            .WithStreamToken(MediaStreamToken(helper_, sessionId, ""))
            .WithTags({"camera"});
        api::express::PublishToChannelOptionsBuilder options;
        options.WithChannelId(channelId).WithScreenName(screenName).WithPublishOptions(publish.BuildPublishOptions());
        Answers published;
        Answers services;
        presenter->PublishToChannel(
            options.BuildPublishToChannelOptions(),
            tavrin::express::ChannelExpress::PublishCallback(
                [&published, &services](const RequestStatus& status, const RoomServicePointer& service,
                                        const PublisherPointer& publisher) {
                    services.Record(status, "", service);
                    published.Record(status, service ? "service" : "", publisher);
                }));
        EXPECT_TRUE(PumpMainQueueUntil([&] { return published.Count() > 0; }, std::chrono::seconds(30)));
        const auto answer = published.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        EXPECT_EQ(answer.text, "service");
        auto publisher = std::static_pointer_cast<tavrin::express::ExpressPublisher>(answer.object);
        if (roomService != nullptr) {
            *roomService = std::static_pointer_cast<tavrin::room::RoomService>(services.Wait().object);
        }
        published.ReleaseObjects();
        services.ReleaseObjects();
        return answer.status == RequestStatus::kOk ? publisher : nullptr;
    }

    // Whether `observer`'s room comes to show the member `sessionId` with a stream. A publish is answered
    // before the backend has the member's announcement of its stream; once another member sees it, a
    // viewer that joins sees it too.
    static bool WaitUntilAnnounced(const RoomServicePointer& observer, const std::string& sessionId) {
        return PumpMainQueueUntil([&] {
            const auto room = observer->GetObservableActiveRoom()->GetValue();
            if (!room) {
                return false;
            }
            for (const auto& member : room->GetObservableMembers()->GetValue()) {
                if (member->GetSessionId() == sessionId && !member->GetObservableStreams()->GetValue().empty()) {
                    return true;
                }
            }
            return false;
        });
    }

    // The channel service of a viewer that joined the channel by its id.
    std::shared_ptr<api::express::ExpressChannelRoomService> JoinChannel(
        const std::shared_ptr<api::express::ChannelExpress>& viewer, const std::string& channelId,
        const ChannelSubscriptions& subscriptions) {
        api::express::JoinRoomOptionsBuilder join;
        join.WithRoomId(channelId);
        api::express::JoinChannelOptionsBuilder builder(
            std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
        builder.WithJoinRoomOptions(join.BuildJoinRoomOptions())
            .WithStreamSelectionStrategy(tavrin::express::StreamSelectionStrategy::HighAvailability);
        Answers joined;
        viewer->JoinChannel(
            builder.BuildJoinChannelOptions(),
            [&joined](const RequestStatus& status, const RoomServicePointer& service) {
                joined.Record(status, "", service);
            },
            subscriptions.Callback());
        EXPECT_TRUE(PumpMainQueueUntil([&] { return joined.Count() > 0; }));
        const auto answer = joined.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        return std::dynamic_pointer_cast<api::express::ExpressChannelRoomService>(
            std::static_pointer_cast<tavrin::room::RoomService>(answer.object));
    }

    // The first pictures a renderer of the subscriber shows.
    std::vector<PictureRecorder::Picture> RenderPictures(
        const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber) {
        EXPECT_EQ(subscriber->GetVideoTracks().size(), 1u);
        if (subscriber->GetVideoTracks().empty()) {
            return {};
        }
        tavrin::kovra::RendererOptions devices;
        devices.useNullAudioDevice = true;
        auto renderer = subscriber->CreateRenderer(devices);
        renderer->SetRenderSurfaceReadyCallback([](const std::shared_ptr<tavrin::kovra::Renderer>&, const void*) {});
        PictureRecorder rendered(kChannelMediaPicturesToRender);
        renderer->SetFrameReadyCallback(subscriber->GetVideoTracks().front(), rendered.Callback());
        EXPECT_EQ(renderer->Start(), tavrin::kovra::RendererStartStatus::Ok);
        renderers_.push_back(renderer);
        EXPECT_TRUE(PumpMainQueueUntil([&] { return rendered.Count() >= kChannelMediaPicturesToRender; },
                                       std::chrono::seconds(20)))
            << rendered.Count() << " pictures rendered";
        renderer->Stop();
        return rendered.Pictures();
    }

    std::shared_ptr<KovraServer> helper_;
    std::string helperId_;
    std::vector<std::shared_ptr<api::express::KovraExpress>> expresses_;
    std::vector<std::shared_ptr<api::express::RoomExpress>> roomExpresses_;
    std::vector<std::shared_ptr<api::express::ChannelExpress>> channelExpresses_;
    std::vector<std::shared_ptr<tavrin::kovra::Renderer>> renderers_;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
