#include "Api/Kovra/LoggingMediaStreamTrack.h"
#include "Api/Kovra/MediaStreamTrack.h"
#include "Api/Kovra/PayloadPipelineObserverManagerBuilderFactory.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "SdkTest/FakeWebrtcMediaStream.h"
#include "SdkTest/MockMediaStreamTrack.h"

#include "Sdk/Media/INativeFrameNotification.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Media/PayloadPipelineObserver.h"

#include <gtest/gtest.h>
#include <boost/uuid/random_generator.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using tavrin::media::INativeFrameNotification;
using tavrin::media::NativeFrameHolder;
using tavrin::media::PayloadPipelineObserver;
using tavrin::sdk::api::kovra::LoggingMediaStreamTrack;
using tavrin::sdk::api::kovra::MediaStreamTrack;
using tavrin::sdk::api::kovra::PayloadPipelineObserverManagerBuilderFactory;
using tavrin::sdk::test::FakeWebrtcTrack;

// Counts the frames it was asked to drop, so that a callback shows it received this notification.
class DroppableNotification final : public INativeFrameNotification {
public:
    tavrin::pipeline::MediaType GetMediaType() const override { return tavrin::pipeline::MediaType::kVideo; }
    uint64_t GetIdentifier() const override { return 1; }
    void Read(const std::function<void(const NativeFrameHolder&)>&,
              const boost::optional<tavrin::pipeline::MediaProtocol>&) const override {}
    void Write(const NativeFrameHolder&) const override {}
    void Drop() const override { ++drops; }

    mutable int drops = 0;
};

class PayloadPipelineObserverManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<const tavrin::disposable::DisposableFactory> disposables_ =
        std::make_shared<const tavrin::disposable::DisposableFactory>();
    std::shared_ptr<tavrin::event::EventHandlerFactory> events_ =
        std::make_shared<tavrin::event::EventHandlerFactory>(disposables_);
    std::shared_ptr<PayloadPipelineObserver> observer_ = std::make_shared<PayloadPipelineObserver>(events_);
    std::shared_ptr<FakeWebrtcTrack> webrtcTrack_ = std::make_shared<FakeWebrtcTrack>(
        tavrin::protocol::sdp::SdpMediaValueType::kVideo, boost::uuids::random_generator()());
    std::shared_ptr<MediaStreamTrack> track_ = std::make_shared<MediaStreamTrack>(webrtcTrack_, disposables_);
    tavrin::test::CapturingLogSink log_;
};

TEST_F(PayloadPipelineObserverManagerTest, OneCallbackPerTrackReceivesTheFramesOfItsObserver) {
    const auto ignored = std::make_shared<PayloadPipelineObserver>(events_);
    auto builder = PayloadPipelineObserverManagerBuilderFactory().CreateBuilder();
    // The later pair of one track wins.
    const auto manager =
        builder.AddTrackAndObserver(webrtcTrack_, ignored).AddTrackAndObserver(webrtcTrack_, observer_).Build();
    ASSERT_EQ(manager->GetTrackId2Observer().size(), 1u);

    const DroppableNotification notification;
    int first = 0;
    int second = 0;
    const auto decorated = std::make_shared<LoggingMediaStreamTrack>(
        track_, std::make_shared<tavrin::logging::Logger>("PayloadPipelineObserverManagerTest", boost::none, false));
    manager->SetFrameReadyCallbackForTrack(decorated, [&first](const tavrin::kovra::FrameNotification&) { ++first; });
    manager->SetFrameReadyCallbackForTrack(track_, [&second](const tavrin::kovra::FrameNotification& frame) {
        ++second;
        frame.Drop();
    });
    observer_->OnNativeFrameNotification(notification);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(notification.drops, 1);
    EXPECT_EQ(observer_->GetNativeFrameListenerCount(), 1u);

    // An empty callback removes the track's callback; twice does nothing more.
    manager->SetFrameReadyCallbackForTrack(track_, nullptr);
    manager->SetFrameReadyCallbackForTrack(track_, nullptr);
    observer_->OnNativeFrameNotification(notification);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(observer_->GetNativeFrameListenerCount(), 0u);
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(PayloadPipelineObserverManagerTest, ATrackOfAnotherPipelineIsIgnoredAndAForeignTrackIsReported) {
    auto builder = PayloadPipelineObserverManagerBuilderFactory().CreateBuilder();
    const auto manager = builder.AddTrackAndObserver(webrtcTrack_, observer_).Build();
    const auto otherTrack = std::make_shared<MediaStreamTrack>(
        std::make_shared<FakeWebrtcTrack>(tavrin::protocol::sdp::SdpMediaValueType::kVideo,
                                          boost::uuids::random_generator()()),
        disposables_);
    manager->SetFrameReadyCallbackForTrack(otherTrack, [](const tavrin::kovra::FrameNotification&) {});
    EXPECT_TRUE(log_.Lines().empty());
    EXPECT_EQ(observer_->GetNativeFrameListenerCount(), 0u);

    const tavrin::test::ExpectedDebugAssertions expected;
    manager->SetFrameReadyCallbackForTrack(std::make_shared<tavrin::sdk::test::MockMediaStreamTrack>(),
                                           [](const tavrin::kovra::FrameNotification&) {});
    EXPECT_EQ(expected.CountContaining("Unable to extract underlying media stream track"), 1u);
    EXPECT_EQ(observer_->GetNativeFrameListenerCount(), 0u);
}

}  // namespace
