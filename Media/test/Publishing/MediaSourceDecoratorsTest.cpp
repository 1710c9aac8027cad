/*
 * Checks the classes that wrap a media source or a render device: what each passes through, what
 * it changes and what it keeps alive. Payloads are pushed by hand into a PushedSource or handed
 * straight to the class under test, and the outcome is read from a CountingDevice, a recorded list
 * or a counter. The checks follow the pushing call without any waiting, so they depend on delivery
 * being finished when that call returns. Weak pointers show whether a wrapper owns its device.
 */
#include "PublishingFixtures.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FailureOf.h"

#include "Media/IdentifierSettingMediaSource.h"
#include "Media/MediaSourceControlFilter.h"
#include "Media/MediaSourceRenderDeviceAdapter.h"
#include "Media/MediaSourceWithControls.h"
#include "Media/MediaSourceWithPayloadPipelineBuilder.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/RenderDeviceSinkFilter.h"
#include "Media/RenderDeviceState.h"
#include "Media/RenderDeviceUtilities.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/PayloadPipelineFactory2.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace test {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::control::ControlPayloadType;
using ::testing::ElementsAre;
using ::testing::EndsWith;

class MediaSourceDecoratorsTest : public ::testing::Test {
protected:
    // Each call gives a new state, so a test can compare pointers to tell that its own state came
    // back.
    std::shared_ptr<RenderDeviceState> NewState() const { return std::make_shared<RenderDeviceState>(events_); }

    // Members are initialised in the order they are declared, so disposables_ has to stay above
    // events_, whose initialiser reads it.
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<const event::EventHandlerFactory> events_ =
        std::make_shared<const event::EventHandlerFactory>(disposables_);
    const std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("DecoratorsTest", boost::none, false);
};

// Identifier 3 goes in and 77 comes out on a different object, so anyone else holding the pushed
// payload still reads 3. Sequence number 5 and protocol kI420 come across unchanged.
TEST_F(MediaSourceDecoratorsTest, TheIdentifierIsStampedOnACopyOfEveryPayload) {
    const auto source = std::make_shared<PushedSource>();
    const auto stamping = std::make_shared<IdentifierSettingMediaSource>(source, pipeline::PayloadIdentifier(77));
    {
        // Asking for the state before a device is attached gives null and raises a debug
        // assertion. The guard has to be alive while GetState runs to count that report, and the
        // inner scope ends it before the ordinary part of the test.
        const ::tavrin::test::ExpectedDebugAssertions reports;
        EXPECT_EQ(stamping->GetState(), nullptr);
        EXPECT_EQ(reports.CountContaining("Calling GetState before setting valid render device via Attach"), 1U);
    }
    const auto device = std::make_shared<CountingDevice>();
    stamping->Attach(device);
    EXPECT_EQ(source->attaches_, 1);
    const auto payload = pipeline::PayloadBuilder()
                             .WithMediaType(MediaType::kVideo)
                             .WithMediaProtocol(MediaProtocol::kI420)
                             .WithSequenceNumber(5)
                             .WithPayloadIdentifier(pipeline::PayloadIdentifier(3))
                             .BuildPayload();
    source->Push(payload);
    const auto stamped = device->Last();
    ASSERT_NE(stamped, nullptr);
    EXPECT_NE(stamped, payload);
    EXPECT_EQ(stamped->GetPayloadIdentifier(), pipeline::PayloadIdentifier(77));
    EXPECT_EQ(payload->GetPayloadIdentifier(), pipeline::PayloadIdentifier(3));
    EXPECT_EQ(stamped->GetSequenceNumber(), 5U);
    EXPECT_EQ(stamped->GetMediaProtocol(), MediaProtocol::kI420);
    EXPECT_EQ(stamping->GetControls(), source->GetControls());

    stamping->Detach();
    EXPECT_EQ(source->detaches_, 1);
    // Render is called on the wrapper itself to show that Detach made it let go of the device; the
    // count stays at the 1 from the push above.
    stamping->Render(payload);
    EXPECT_EQ(device->Rendered(), 1);
}

TEST_F(MediaSourceDecoratorsTest, TheAdapterAndTheControlsPairForwardWhatTheyHold) {
    const auto state = NewState();
    const auto adapter = std::make_shared<MediaSourceRenderDeviceAdapter>(state);
    EXPECT_EQ(adapter->GetState(), state);
    EXPECT_EQ(adapter->GetControls(), nullptr);
    EXPECT_EQ(adapter->GetRenderDeviceControls(), nullptr);
    // With no device attached the payload goes nowhere and the call merely has to return. The
    // count of 1 below is therefore payload 2 alone.
    adapter->Render(VideoPayload(1));
    auto device = std::make_shared<CountingDevice>();
    adapter->Attach(device);
    adapter->Render(VideoPayload(2));
    EXPECT_EQ(device->Rendered(), 1);
    // The test gives up its own pointer, so payload 3 may meet an adapter whose device is gone.
    // There is no count left to read; the call has to return without failing.
    device.reset();
    adapter->Render(VideoPayload(3));

    const auto source = std::make_shared<PushedSource>();
    // Null controls are refused in the constructor. EndsWith leaves room for any text put before
    // the message.
    EXPECT_THAT(::tavrin::test::FailureOf([&] { MediaSourceWithControls(source, nullptr); }),
                EndsWith("Controls cannot be null"));
    // A second source supplies the controls, which separates the two roles: controls come from
    // what was passed in, while Attach goes to the wrapped source.
    const auto controls = std::make_shared<PushedSource>();
    MediaSourceWithControls paired(source, controls->GetControls());
    EXPECT_EQ(paired.GetControls(), controls->GetControls());
    paired.Attach(adapter);
    EXPECT_EQ(source->attaches_, 1);
}

// Payloads of the inner source run through the pipeline and reach the device attached to the wrapper.
TEST_F(MediaSourceDecoratorsTest, ASourceBehindAPipelineDeliversOnlyOnceAttached) {
    const auto source = std::make_shared<PushedSource>();
    const auto builder =
        pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>(logger_).CreatePayloadPipelineBuilder();
    std::vector<uint64_t> filtered;
    // Notes the sequence number, then hands the payload on; without the call to sink the device
    // would see nothing. The vector is borrowed by raw pointer, so it has to outlive each
    // ApplyFilter call.
    struct Recording final : public pipeline::ISharedPayloadFilter {
        explicit Recording(std::vector<uint64_t>* seen) : seen(seen) {}
        void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override {
            seen->push_back(payload->GetSequenceNumber());
            sink(payload);
        }
        void Print(std::ostream* stream) const override { *stream << "Recording[]"; }
        std::vector<uint64_t>* seen;
    };
    builder->AddFilter(std::make_shared<Recording>(&filtered));
    MediaSourceWithPayloadPipelineBuilder wrapped(
        events_, source, builder, std::make_shared<PayloadPipelineRenderDeviceFactory>(logger_), logger_);
    // The wrapper attaches to the inner source during construction, before it has a device of its
    // own. Payloads enter the pipeline from then on, and Attach and Detach on the wrapper decide
    // only whether the results reach a device.
    EXPECT_EQ(source->attaches_, 1);
    EXPECT_EQ(wrapped.GetControls(), source->GetControls());
    source->Push(VideoPayload(1));
    const auto device = std::make_shared<CountingDevice>();
    wrapped.Attach(device);
    source->Push(VideoPayload(2));
    wrapped.Detach();
    source->Push(VideoPayload(3));
    wrapped.Attach(device);
    source->Push(VideoPayload(4));
    // Payload 1 comes before Attach and 3 after Detach, so the filter sees them but the device
    // does not; 2 and 4 reach it. That makes four filtered, two rendered, and 4 the last.
    EXPECT_THAT(filtered, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(device->Rendered(), 2);
    EXPECT_EQ(device->Last()->GetSequenceNumber(), 4U);
}

// Recovery needs three things at once: media type kControl, protocol kTavrin and control type
// kRequiresKeyFrame. The first row has them all and each further row changes one. The payload is
// passed on in every row, whether or not recovery was asked for.
TEST_F(MediaSourceDecoratorsTest, OnlyARequiredKeyFrameMakesTheSourceRecoverItsSignal) {
    struct Case {
        const char* name;
        MediaType mediaType;
        MediaProtocol protocol;
        ControlPayloadType type;
        int recoveries;
    };
    const Case cases[] = {
        {"requires key frame", MediaType::kControl, MediaProtocol::kTavrin, ControlPayloadType::kRequiresKeyFrame, 1},
        {"request key frame", MediaType::kControl, MediaProtocol::kTavrin, ControlPayloadType::kRequestKeyFrame, 0},
        {"other protocol", MediaType::kControl, MediaProtocol::kI420, ControlPayloadType::kRequiresKeyFrame, 0},
        {"media", MediaType::kVideo, MediaProtocol::kTavrin, ControlPayloadType::kRequiresKeyFrame, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = std::make_shared<PushedSource>();
        MediaSourceControlFilter filter(source->GetControls());
        pipeline::PayloadBuilder builder;
        builder.WithMediaType(c.mediaType).WithMediaProtocol(c.protocol);
        // The control type is set on control payloads only, so the kRequiresKeyFrame of the media
        // row never reaches its payload.
        if (c.mediaType == MediaType::kControl) {
            builder.WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(c.type)));
        }
        const auto payload = builder.BuildPayload();
        std::vector<std::shared_ptr<pipeline::Payload>> passed;
        filter.ApplyFilter(payload, [&passed](const std::shared_ptr<pipeline::Payload>& p) { passed.push_back(p); });
        EXPECT_EQ(source->recoveries_, c.recoveries);
        // This compares shared pointers, so the very same object has to come through, exactly
        // once.
        EXPECT_THAT(passed, ElementsAre(payload));
    }
    std::ostringstream printed;
    // The braces matter: with parentheses this line would declare a function named gone. The empty
    // weak pointer acts as controls that no longer exist, so there is nobody to ask for recovery,
    // yet the payload still has to be passed on.
    MediaSourceControlFilter gone{std::weak_ptr<IMediaSourceControl>()};
    gone.Print(&printed);
    EXPECT_EQ(printed.str(), "MediaSourceControlFilter[]");
    int passed = 0;
    gone.ApplyFilter(pipeline::PayloadBuilder()
                         .WithMediaType(MediaType::kControl)
                         .WithMediaProtocol(MediaProtocol::kTavrin)
                         .WithPayloadInfo(pipeline::PayloadInfo(
                             pipeline::control::ControlPayloadInfo(ControlPayloadType::kRequiresKeyFrame)))
                         .BuildPayload(),
                     [&passed](const std::shared_ptr<pipeline::Payload>&) { ++passed; });
    EXPECT_EQ(passed, 1);
}

TEST_F(MediaSourceDecoratorsTest, TheStateDeliversEachEventWithItsArgumentsOnTheRaisingThread) {
    const auto state = NewState();
    // Raised before any handler is registered, so it leaves no entry in seen and must not fail.
    state->OnFailureEvent(RenderDeviceFailureType::Permanent, "nobody listens");
    std::vector<std::string> seen;
    const auto failures =
        state->RegisterFailureEventHandler([&seen](const RenderDeviceFailureType& type, const std::string& message) {
            std::ostringstream text;
            text << type << ": " << message;
            seen.push_back(text.str());
            return true;
        });
    int once = 0;
    // Returning false ends the registration after this call, while the other two handlers return
    // true. The second status event, with value 7, is therefore not delivered: once stays 1 and
    // seen gets no entry for it.
    const auto status = state->RegisterPlaybackStatusChangedEventHandler([&](const RenderDevicePlaybackStatus& value) {
        std::ostringstream text;
        text << value;
        seen.push_back(text.str());
        ++once;
        return false;
    });
    const auto time = state->RegisterStreamTimeChangedEventHandler([&seen](const std::chrono::microseconds& value) {
        seen.push_back(std::to_string(value.count()));
        return true;
    });
    state->OnFailureEvent(RenderDeviceFailureType::Transient, "underrun");
    state->OnPlaybackStatusChangedEvent(RenderDevicePlaybackStatus::PlayingWithTimestamps);
    state->OnPlaybackStatusChangedEvent(static_cast<RenderDevicePlaybackStatus>(7));
    state->OnStreamTimeChangedEvent(std::chrono::microseconds(1500));
    EXPECT_THAT(seen, ElementsAre("Transient: underrun", "PlayingWithTimestamps", "1500"));
    EXPECT_EQ(once, 1);
    std::ostringstream unknown;
    // Numbers without a matching enumerator print as bracketed text with the type name and the
    // number.
    unknown << static_cast<RenderDevicePlaybackStatus>(7) << " " << static_cast<RenderDeviceFailureType>(2);
    EXPECT_EQ(
        unknown.str(),
        "[Unknown tavrin::media::RenderDevicePlaybackStatus=7] [Unknown tavrin::media::RenderDeviceFailureType=2]");
}

// The filter does not own the device: dropping the test's pointer destroys it, as watcher shows.
// Payload 1 is rendered and payload 2 finds no device. In neither case is sink called, so a filter
// placed after this one would get nothing.
TEST_F(MediaSourceDecoratorsTest, TheSinkFilterRendersIntoItsDeviceWhileItLivesAndEndsThePipeline) {
    auto device = std::make_shared<CountingDevice>();
    RenderDeviceSinkFilter filter(device);
    int next = 0;
    const pipeline::SharedPayloadSinkHandler sink = [&next](const std::shared_ptr<pipeline::Payload>&) { ++next; };
    filter.ApplyFilter(VideoPayload(1), sink);
    EXPECT_EQ(device->Rendered(), 1);
    const std::weak_ptr<CountingDevice> watcher = device;
    device.reset();
    EXPECT_TRUE(watcher.expired());
    filter.ApplyFilter(VideoPayload(2), sink);
    EXPECT_EQ(next, 0);
}

// Filters put before a device see every payload first, in order; the device stays alive with the
// wrapper, which reports a state of its own and the device's controls.
TEST_F(MediaSourceDecoratorsTest, FiltersBeforeADeviceRunInOrderAndTheWrapperKeepsTheDevice) {
    struct Tagging final : public pipeline::ISharedPayloadFilter {
        Tagging(std::vector<std::string>* log, std::string tag) : log(log), tag(std::move(tag)) {}
        void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override {
            // The tag is written before sink is called, so the log follows the order in which the
            // payload enters the filters. Writing it afterwards would list the device first and
            // the filters backwards.
            log->push_back(tag);
            sink(payload);
        }
        void Print(std::ostream* stream) const override { *stream << "Tagging[]"; }
        std::vector<std::string>* log;
        std::string tag;
    };
    std::vector<std::string> log;
    auto device = std::make_shared<CountingDevice>();
    device->LogInto(&log, "device");
    const std::weak_ptr<CountingDevice> watcher = device;
    const RenderDeviceUtilities utilities(
        std::make_shared<event::EventHandlerFactory>(disposables_),
        std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger_),
        std::make_shared<PayloadPipelineRenderDeviceFactory>(logger_));
    const auto wrapped = utilities.AddFiltersBeforeRenderDevice(
        device, {std::make_shared<Tagging>(&log, "first"), std::make_shared<Tagging>(&log, "second")}, logger_);
    // From here only the wrapper can keep the device alive, unlike the sink filter in the test
    // above, which lets it go.
    device.reset();
    ASSERT_FALSE(watcher.expired());
    wrapped->Render(VideoPayload(1));
    EXPECT_THAT(log, ElementsAre("first", "second", "device"));
    EXPECT_NE(wrapped->GetState(), nullptr);
    EXPECT_EQ(wrapped->GetRenderDeviceControls(), nullptr);
}

}  // namespace
}  // namespace test
}  // namespace media
}  // namespace tavrin
