/*
 * Checks a factory that passes its inputs to an injected creation function and returns the
 * resulting renderer wrapped in the muting decorator. Recorder() supplies a creation function that
 * copies arguments into arguments_ and returns renderer_, which lets a test look at both what went
 * in and what the returned wrapper does to the renderer inside. The factory also makes a separate
 * dispatcher for each renderer, with a thread name built from the stream's id; ThreadNameOf reads
 * that name by running a task there. The remaining tests cover a creation function that throws and
 * constructor arguments that may not be null.
 */
#include "FakeRenderer.h"

#include "Api/Kovra/DefaultAudioMutedRendererDecorator.h"
#include "Api/Kovra/DefaultAudioMutedRendererFactory.h"
#include "Api/SdkContextProvider.h"

#include "Sdk/Kovra/RendererOptions.h"

#include "Common/Logging/Logger.h"
#include "Common/Threading/Thread.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Webrtc/IMediaStream.h"

#include <boost/uuid/string_generator.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using api::kovra::DefaultAudioMutedRendererDecorator;
using api::kovra::DefaultAudioMutedRendererFactory;

// A WebRTC media stream of which only the id is read.
class IdOnlyMediaStream : public webrtc::IMediaStream {
public:
    // Parses the textual UUID. Malformed text makes the Boost generator throw, so a mistyped id
    // fails right here and not in a later comparison.
    explicit IdOnlyMediaStream(const std::string& id) : id_(boost::uuids::string_generator()(id)) {}

    void Print(std::ostream* stream) const override { *stream << "IdOnlyMediaStream"; }
    boost::uuids::uuid GetId() const override { return id_; }
    boost::uuids::uuid GetLabel() const override { return id_; }
    Tracks GetAudioTracks() const override { return {}; }
    Tracks GetVideoTracks() const override { return {}; }
    Tracks GetApplicationTracks() const override { return {}; }
    Tracks GetTracks() const override { return {}; }
    std::shared_ptr<webrtc::IMediaStreamTrack> GetTrackById(boost::uuids::uuid) const override { return nullptr; }
    void AddTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>&) override {}
    void RemoveTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>&) override {}
    std::shared_ptr<webrtc::IMediaStream> Clone() const override { return nullptr; }
    bool IsEnded() const override { return false; }
    void Stop() override {}
    std::unique_ptr<disposable::IDisposable> RegisterOnEndedHandler(
        const EndedEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnAddTrackHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnRemoveTrackHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }

private:
    const boost::uuids::uuid id_;
};

// What the factory handed to the standard renderer's creation.
struct CreationArguments {
    // Counts the calls; the other fields hold the values of the latest call only, since each call
    // overwrites them.
    int calls = 0;
    std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher;
    std::shared_ptr<webrtc::IMediaStream> webrtcMediaStream;
    // Optional, so that a caller who gave no options can be told from one who gave default ones.
    boost::optional<tavrin::kovra::RendererOptions> options;
    // Only presence is recorded for this argument and for the render device utilities, not the
    // objects themselves.
    bool hadTimeShiftManager = false;
    std::shared_ptr<api::kovra::ISdkContext> context;
    std::shared_ptr<logging::Logger> logger;
    bool renderDeviceUtilitiesSet = false;
};

class DefaultAudioMutedRendererFactoryTest : public ::testing::Test {
protected:
    // Builds the creation function given to the factory. It captures this, so a factory that holds
    // it must not be used after the fixture is gone; the tests keep their factories as locals.
    // Parameters without a name are accepted but not checked.
    DefaultAudioMutedRendererFactory::StandardRendererCreator Recorder() {
        return [this](const boost::optional<std::shared_ptr<api::kovra::TimeShiftManager>>& timeShiftManager,
                      const std::shared_ptr<const media::RenderDeviceUtilities>& renderDeviceUtilities,
                      const std::shared_ptr<const api::kovra::DataQualityNotifierBuilderFactory>&,
                      const std::shared_ptr<const api::kovra::PayloadPipelineObserverManagerBuilderFactory>&,
                      const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
                      const std::shared_ptr<const api::kovra::MediaStream>&,
                      const std::shared_ptr<webrtc::IMediaStream>& webrtcMediaStream,
                      const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>&,
                      const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>&,
                      const std::shared_ptr<media::ILatencyMonitor>&,
                      const boost::optional<tavrin::kovra::RendererOptions>& options,
                      const std::shared_ptr<api::kovra::ISdkContext>& context,
                      const std::shared_ptr<logging::Logger>& logger) -> std::shared_ptr<tavrin::kovra::Renderer> {
            ++arguments_.calls;
            arguments_.hadTimeShiftManager = timeShiftManager.has_value();
            arguments_.renderDeviceUtilitiesSet = renderDeviceUtilities != nullptr;
            arguments_.dispatcher = dispatcher;
            arguments_.webrtcMediaStream = webrtcMediaStream;
            arguments_.options = options;
            arguments_.context = context;
            arguments_.logger = logger;
            // Hands out the same fake for every call, so a test can inspect renderer_ after acting
            // on the decorated renderer.
            return renderer_;
        };
    }

    // Shortens the factory call to the two inputs that the tests vary, the stream and the options;
    // the others are null or none.
    std::shared_ptr<tavrin::kovra::Renderer> Create(const DefaultAudioMutedRendererFactory& factory,
                                                    const std::shared_ptr<webrtc::IMediaStream>& stream,
                                                    const boost::optional<tavrin::kovra::RendererOptions>& options) {
        return factory.Create(nullptr, stream, nullptr, nullptr, nullptr, options, boost::none);
    }

    // Finds the name of the dispatcher's thread from inside, by dispatching a task that looks up
    // its own thread id. This also proves that the dispatcher still runs work.
    static std::string ThreadNameOf(threading::ThreadsafeDispatcher& dispatcher) {
        // Shared with the task, because the task may run after this function has timed out and
        // returned; a promise on the stack would then be gone. It also keeps the lambda copyable,
        // which a promise captured by value would not.
        auto name = std::make_shared<std::promise<std::string>>();
        auto future = name->get_future();
        dispatcher.Dispatch(
            [name] { name->set_value(threading::Thread::GetThreadNameWithId(std::this_thread::get_id())); }, "test");
        // Bounds the wait so that a dead dispatcher fails the test after ten seconds instead of
        // hanging it. The empty name returned then fails the caller's comparison too.
        if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "The dispatcher ran nothing";
            return "";
        }
        return future.get();
    }

    std::shared_ptr<api::SdkContext> context_ =
        api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("RendererTest", boost::none, false);
    std::shared_ptr<FakeRenderer> renderer_ = std::make_shared<FakeRenderer>();
    CreationArguments arguments_;
};

TEST_F(DefaultAudioMutedRendererFactoryTest, RendererRunsOnADispatcherNamedAfterTheStreamAndStartsMuted) {
    const DefaultAudioMutedRendererFactory factory(context_, nullptr, nullptr, logger_, Recorder());
    const auto stream = std::make_shared<IdOnlyMediaStream>("0f8fad5b-d9cb-469f-a165-70867728950e");
    tavrin::kovra::RendererOptions options;
    // Set so that the recorded options can be recognized as the ones passed in.
    options.useNullAudioDevice = true;

    const auto created = Create(factory, stream, options);
    // Fatal checks, since the lines after them dereference the recorded dispatcher.
    ASSERT_EQ(arguments_.calls, 1);
    ASSERT_NE(arguments_.dispatcher, nullptr);
    // The thread name contains the complete stream id, so the threads of two streams can be told
    // apart.
    EXPECT_EQ(ThreadNameOf(*arguments_.dispatcher), "Renderer 0f8fad5b-d9cb-469f-a165-70867728950e-consumer");
    EXPECT_EQ(arguments_.webrtcMediaStream, stream);
    ASSERT_TRUE(arguments_.options);
    EXPECT_TRUE(arguments_.options->useNullAudioDevice);
    EXPECT_FALSE(arguments_.hadTimeShiftManager);
    EXPECT_EQ(arguments_.context, context_);
    EXPECT_EQ(arguments_.logger, logger_);
    // The context's render devices are passed on.
    EXPECT_TRUE(arguments_.renderDeviceUtilitiesSet);

    // The renderer comes back decorated: started, it is muted.
    ASSERT_NE(std::dynamic_pointer_cast<DefaultAudioMutedRendererDecorator>(created), nullptr);
    EXPECT_EQ(created->Start(), tavrin::kovra::RendererStartStatus::Ok);
    // Only created was started, yet the fake is muted. That shows the decorator wraps the renderer
    // the creation function returned.
    EXPECT_TRUE(renderer_->muted);
}

TEST_F(DefaultAudioMutedRendererFactoryTest, EachRendererHasADispatcherOfItsOwn) {
    const DefaultAudioMutedRendererFactory factory(context_, nullptr, nullptr, logger_, Recorder());
    Create(factory, std::make_shared<IdOnlyMediaStream>("00000000-0000-0000-0000-000000000001"), boost::none);
    // Copied before the second Create overwrites the recorded dispatcher. Holding the reference
    // also keeps the first dispatcher alive, so its address cannot be reused and make the
    // inequality check meaningless.
    const auto first = arguments_.dispatcher;
    Create(factory, std::make_shared<IdOnlyMediaStream>("00000000-0000-0000-0000-000000000002"), boost::none);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(arguments_.dispatcher, first);
    // Missing options must arrive as missing, not replaced by a default set.
    EXPECT_FALSE(arguments_.options);
    // The first dispatcher must still run under its own name after the second was created, which a
    // merely renamed shared one would not do.
    EXPECT_EQ(ThreadNameOf(*first), "Renderer 00000000-0000-0000-0000-000000000001-consumer");
    EXPECT_EQ(ThreadNameOf(*arguments_.dispatcher), "Renderer 00000000-0000-0000-0000-000000000002-consumer");
}

TEST_F(DefaultAudioMutedRendererFactoryTest, FailureOfTheStandardRendererReachesTheCaller) {
    // The generic lambda takes any arguments and throws. Its return type is spelled out because a
    // body that only throws would be deduced as void, which does not fit the creation function's
    // type.
    const DefaultAudioMutedRendererFactory factory(
        context_, nullptr, nullptr, logger_,
        [](const auto&...) -> std::shared_ptr<tavrin::kovra::Renderer> { throw std::runtime_error("no renderer"); });
    // The exception must come through with its own type, neither swallowed nor turned into a null
    // renderer.
    EXPECT_THROW(
        Create(factory, std::make_shared<IdOnlyMediaStream>("00000000-0000-0000-0000-000000000003"), boost::none),
        std::runtime_error);
}

TEST_F(DefaultAudioMutedRendererFactoryTest, ContextAndRendererCreationAreRequired) {
    // Both checks happen in the constructor, so a bad setup fails before any stream exists. The
    // second and third arguments may be null, as the tests above construct working factories that
    // way.
    EXPECT_THROW(DefaultAudioMutedRendererFactory(nullptr, nullptr, nullptr, logger_, Recorder()),
                 std::invalid_argument);
    EXPECT_THROW(DefaultAudioMutedRendererFactory(context_, nullptr, nullptr, logger_, nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
