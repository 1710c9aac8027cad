/*
 * Checks a stream that stands for remote URIs and the publisher handle that goes with it. The
 * stream has no tracks, stays open even when stopped, and still hands out renderers that start.
 * The handle is given its publisher at construction, forwards calls to it and has no connection to
 * clean up. The fixture builds a real Publisher over that stream and records the reasons passed to
 * its stop callback, and the tests read results straight after each call.
 */
#include "Api/Kovra/DataQualityNotifierBuilderFactory.h"
#include "Api/Kovra/NullRendererFactory.h"
#include "Api/Kovra/Publisher.h"
#include "Api/Kovra/RemoteUriMediaStream.h"
#include "Api/Kovra/RemoteUriPublisher.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/FutureStatus.h"
#include "Common/Threading/IFuture.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Sdk/Kovra/Renderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using tavrin::kovra::StreamEndedReason;
using tavrin::kovra::StreamEndedState;
using tavrin::sdk::api::kovra::Publisher;
using tavrin::sdk::api::kovra::RemoteUriMediaStream;
using tavrin::sdk::api::kovra::RemoteUriPublisher;
using tavrin::test::ExpectedDebugAssertions;

// The order of the members matters: publisher_ is built last because it uses most of the others,
// and being destroyed first it cannot call back into a stops_ that is already gone.
class RemoteUriPublisherTest : public ::testing::Test {
public:
    std::shared_ptr<const tavrin::disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<const tavrin::disposable::DisposableFactory>();
    std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<const tavrin::event::EventHandlerFactory>(disposableFactory_);
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<tavrin::logging::Logger> logger_ =
        std::make_shared<tavrin::logging::Logger>("RemoteUriPublisherTest", boost::none, false);
    tavrin::test::ThreadingTestServices threading_;
    // One URI is enough, since the tests look at the stream's fixed answers and not at the
    // address. Its renderers come from the null renderer factory.
    std::shared_ptr<RemoteUriMediaStream> stream_ = std::make_shared<RemoteUriMediaStream>(
        std::vector<std::string>{"rtmp://example.com/live"}, logger_,
        std::make_shared<tavrin::sdk::api::kovra::NullRendererFactory>(nullptr, disposableFactory_, logger_), nullptr,
        nullptr, nullptr, nullptr);
    // Reasons in the order the publisher's stop callback received them.
    std::vector<std::string> stops_;
    // The callback captures the fixture. It is the only sign of a Stop, because the stream itself
    // does not react to one.
    std::shared_ptr<Publisher> publisher_ = Publisher::CreatePublisher(
        std::make_shared<const tavrin::sdk::api::kovra::DataQualityNotifierBuilderFactory>(
            std::make_shared<const tavrin::sdk::api::kovra::DataQualityInfoBuilderFactory>(), disposableFactory_,
            eventHandlerFactory_, timers_, std::make_shared<tavrin::test::SettableTimeProvider>(), logger_),
        std::make_shared<Publisher::Dispatcher>(std::make_shared<tavrin::threading::ThreadsafeDispatcher>(timers_),
                                                threading_.futureFactory),
        "stream-1", stream_,
        [this](const std::shared_ptr<Publisher>&, const std::string& reason) { stops_.push_back(reason); },
        disposableFactory_, logger_);
};

TEST_F(RemoteUriPublisherTest, TheStreamHasNoTracksNeverEndsAndRendersNothing) {
    int calls = 0;
    // Registered before the first Stop so that no end could be missed; the count must still be 0
    // at the close of the test.
    stream_->SetStreamEndedCallback(
        [&](const std::shared_ptr<tavrin::kovra::MediaStream>&, StreamEndedReason, const std::string&) { ++calls; });
    // The first pass looks at a fresh stream, the second at one that has been stopped, so the same
    // checks prove that Stop changes none of the answers.
    for (int stopped = 0; stopped < 2; ++stopped) {
        EXPECT_TRUE(stream_->GetTracks().empty());
        EXPECT_TRUE(stream_->GetAudioTracks().empty());
        EXPECT_TRUE(stream_->GetVideoTracks().empty());
        EXPECT_EQ(stream_->HasEnded(), StreamEndedState::NotEnded);
        EXPECT_FALSE(stream_->GetObservableEndedInfo()->HasValue());
        // Both calls must return the same object, not two equal ones, so that subscribers share
        // one observable.
        EXPECT_EQ(stream_->GetObservableEndedInfo(), stream_->GetObservableEndedInfo());
        stream_->Stop("ended");
    }
    // Asked for after two stops: a stopped stream still provides a renderer, and it starts
    // normally.
    const auto renderer = stream_->CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->Start(), tavrin::kovra::RendererStartStatus::Ok);
    EXPECT_NE(stream_->CreateRenderer(tavrin::kovra::RendererOptions()), nullptr);
    EXPECT_EQ(calls, 0);
}

TEST_F(RemoteUriPublisherTest, ForwardsToItsPublisherRefusesLimitsAndCleansUpAtOnce) {
    // No adoption step is needed here, so the handle answers from the first call. The last
    // argument is what IsDetached returns.
    const auto handle = std::make_shared<RemoteUriPublisher>(threading_.futureFactory, publisher_, true);
    EXPECT_EQ(handle->GetStreamId(), "stream-1");
    EXPECT_TRUE(handle->IsDetached());
    std::vector<std::shared_ptr<tavrin::kovra::Publisher>> ended;
    handle->SetPublisherEndedCallback([&](const std::shared_ptr<tavrin::kovra::Publisher>& publisher, StreamEndedReason,
                                          const std::string&) { ended.push_back(publisher); });
    {
        // The inner scope limits the expected assertions to this one call. The refusal shows as an
        // assertion, while the caller still gets a result that is not null.
        const ExpectedDebugAssertions expected;
        EXPECT_NE(handle->LimitBandwidth(1000), nullptr);
        EXPECT_EQ(expected.CountContaining("LimitBandwidth is not supported for remote URI publishers"), 1u);
    }
    handle->Stop("ended");
    // The reason passes unchanged through the handle and the publisher to the callback given to
    // CreatePublisher.
    EXPECT_EQ(stops_, std::vector<std::string>{"ended"});
    handle->End("ended");
    EXPECT_TRUE(handle->HasEnded());
    ASSERT_EQ(ended.size(), 1u);
    // The callback receives the handle it was set on, not the inner publisher.
    EXPECT_EQ(ended[0], handle);
    const auto cleanup = handle->EnsureCleanup();
    // There is nothing to wait for, so the future is ready even with a wait of zero.
    EXPECT_EQ(cleanup->WaitFor(std::chrono::microseconds(0)), tavrin::threading::FutureStatus::Ready);
    // Each call makes a new future, unlike a handle that shares one clean-up. The first is still
    // held here, so a different pointer really means a different object.
    EXPECT_NE(handle->EnsureCleanup(), cleanup);
}

}  // namespace
