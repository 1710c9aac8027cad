/*
 * Drives ApplicationStatusChangeNotifier from a simulated application: a test posts an event on
 * the shared ApplicationEventSource, the notifier turns it into listener calls, published values
 * and log lines, and the test checks those. The main thread and the network state are simulated
 * too, by a dispatcher that runs work inline or never, and by flags the test sets. With the inline
 * dispatcher the tests need no waiting, as an event has taken effect when its post returns. Short
 * checks of AppPermissions and of orientation names come last.
 */
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Threading/IDispatcher.h"
#include "OS/Event/Linux/ApplicationEventSource.h"
#include "OS/Event/Linux/ApplicationStatusChangeNotifier.h"
#include "OS/Event/Linux/ApplicationStatusChangeNotifierFactory.h"
#include "OS/Event/Linux/FixedNetworkReachability.h"
#include "OS/Event/Linux/INetworkReachability.h"
#include "OS/Linux/AppPermissions.h"

#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace tavrin {
namespace os {
namespace event {
namespace linux {
namespace {

using network::NetworkConnectionType;
using namespace std::chrono_literals;

// Stands in for the main thread: runs work inline, or holds it as a main thread that never pumps.
class MainThreadDispatcher : public threading::IDispatcher {
public:
    explicit MainThreadDispatcher(bool pumping) : pumping_(pumping) {}
    void Print(std::ostream* stream) const override { *stream << "MainThreadDispatcher[]"; }
    // When pumping, the work has finished on the caller's thread by the time this returns.
    // Otherwise it is moved into held_, which nothing ever runs; the work and whatever it captured
    // live until the dispatcher is destroyed.
    void Dispatch(std::function<void()>&& work, const char*) override {
        if (pumping_) {
            work();
        } else {
            held_.push_back(std::move(work));
        }
    }
    void Post(std::function<void()>&& work, const char* description) override {
        Dispatch(std::move(work), description);
    }
    bool RunningInThisThread() const override { return pumping_; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }

private:
    bool pumping_;
    std::vector<std::function<void()>> held_;
};

// Reachability whose flags and radio technology the test changes; no thread of its own.
class SwitchableReachability : public INetworkReachability {
public:
    bool TryGetFlags(uint32_t* result) override {
        *result = flags;
        return true;
    }
    // Accepts the callback and drops it, so changing flags announces nothing. A new network type
    // shows up only when the notifier reads the flags again, as it does on PostDidBecomeActive.
    bool SetCallback(FlagsCallback) override { return true; }
    bool TryGetCurrentRadioAccessTechnology(std::string* name) override {
        *name = technology;
        return !technology.empty();
    }
    void SetRadioAccessTechnologyObserver(std::function<void()>) override {}

    // Reachable without kIsWwan, which the notifier reports as WiFi, so that is the type a test
    // starts from unless it changes the flags.
    uint32_t flags = kReachable;
    std::string technology;
};

// Keeps every value an observable delivers, in order. The handler captures this, and an observable
// may deliver its current value during Subscribe, so values is declared first: it is built before
// the subscription and outlives it. Swapping the two would push into a vector that does not exist
// yet.
template <typename T>
class Recorder {
public:
    explicit Recorder(const std::shared_ptr<observable::IObservable<T, std::exception>>& observable)
        : subscription_(observable->Subscribe(
              observable::Subscriber<T, std::exception>([this](const T& value) { values.push_back(value); }))) {}
    std::vector<T> values;

private:
    std::unique_ptr<disposable::IDisposable> subscription_;
};

class ApplicationStatusChangeNotifierTest : public ::testing::Test {
protected:
    // Runs Initialize before handing the notifier out. State that should count as initial has to
    // be posted to source_ before this call.
    std::shared_ptr<ApplicationStatusChangeNotifier> Create(bool mainThreadPumping = true,
                                                            std::chrono::milliseconds waitLimit = 5000ms) {
        auto notifier = std::make_shared<ApplicationStatusChangeNotifier>(
            std::make_shared<MainThreadDispatcher>(mainThreadPumping), eventHandlerFactory_, observableFactory_,
            std::make_shared<logging::Logger>("iOSEvents", boost::none, false), source_, reachability_, waitLimit);
        notifier->Initialize();
        return notifier;
    }

    std::shared_ptr<disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<disposable::DisposableFactory>();
    std::shared_ptr<tavrin::event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<tavrin::event::EventHandlerFactory>(disposableFactory_);
    std::shared_ptr<observable::ObservableFactory> observableFactory_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposableFactory_), disposableFactory_);
    std::shared_ptr<ApplicationEventSource> source_ = std::make_shared<ApplicationEventSource>();
    std::shared_ptr<SwitchableReachability> reachability_ = std::make_shared<SwitchableReachability>();
};

// Follows the device posts 3, 3, 0, 7, 5: the first 3 publishes LandscapeRight, the second changes
// nothing, 0 and 7 are logged and ignored, and 5 publishes FaceUp. The UI takes 3 as well but
// ignores 5, so the two kinds do not accept the same numbers. Unknown leads both lists because it
// is the value held at subscription.
TEST_F(ApplicationStatusChangeNotifierTest, OrientationsStartUnknownAndPublishEachChangeOnce) {
    tavrin::test::CapturingLogSink sink;
    auto notifier = Create();
    Recorder<Orientation> device(notifier->GetObservableDeviceOrientation());
    Recorder<Orientation> ui(notifier->GetObservableUiOrientation());
    source_->PostDeviceOrientation(3);
    source_->PostDeviceOrientation(3);
    source_->PostDeviceOrientation(0);
    source_->PostDeviceOrientation(7);
    source_->PostDeviceOrientation(5);
    source_->PostUiOrientation(3);
    source_->PostUiOrientation(5);
    EXPECT_EQ(device.values,
              (std::vector<Orientation>{Orientation::Unknown, Orientation::LandscapeRight, Orientation::FaceUp}));
    EXPECT_EQ(ui.values, (std::vector<Orientation>{Orientation::Unknown, Orientation::LandscapeRight}));
    EXPECT_TRUE(sink.Contains("Device orientation has changed from [Unknown] to [LandscapeRight]"));
    EXPECT_TRUE(sink.Contains("Ignoring orientation OS device orientation change [0]"));
    EXPECT_TRUE(sink.Contains("Ignoring orientation OS device orientation change [7]"));
    EXPECT_TRUE(sink.Contains("Ignoring orientation OS UI orientation change [5]"));
    EXPECT_TRUE(sink.Contains("UI orientation has changed from [Unknown] to [LandscapeRight]"));
}

TEST_F(ApplicationStatusChangeNotifierTest, LifeCycleEventsDriveListenersAndObservables) {
    tavrin::test::CapturingLogSink sink;
    auto notifier = Create();
    Recorder<bool> backgrounded(notifier->GetObservableIsBackgroundedStatus());
    Recorder<bool> active(notifier->GetObservableIsActiveStatus());
    std::vector<std::string> events;
    auto listen = [&events](const char* name) {
        return [&events, name]() {
            events.push_back(name);
            return true;
        };
    };
    auto r1 = notifier->RegisterDidEnterBackgroundNotificationHandler(listen("background"));
    auto r2 = notifier->RegisterWillEnterForegroundNotificationHandler(listen("foreground"));
    auto r3 = notifier->RegisterWillResignActiveNotificationHandler(listen("resign"));
    auto r4 = notifier->RegisterDidBecomeActiveNotificationHandler(listen("active"));
    auto r5 = notifier->RegisterWillTerminateNotificationHandler(listen("terminate"));
    source_->PostWillResignActive();
    source_->PostDidEnterBackground();
    source_->PostWillEnterForeground();
    source_->PostDidBecomeActive();
    // With its listener disposed, the terminate event still reaches the notifier and is logged,
    // but "terminate" stays out of events.
    r5->Dispose();
    source_->PostWillTerminate();
    EXPECT_EQ(events, (std::vector<std::string>{"resign", "background", "foreground", "active"}));
    // The first value in each list is the state at subscription. Resigning turns active to false,
    // entering the background then turns backgrounded to true without publishing a second false
    // for active, and the two events after that undo both, one each.
    EXPECT_EQ(backgrounded.values, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(active.values, (std::vector<bool>{true, false, true}));
    for (const char* text :
         {"Will resign active", "Entered background", "Will enter foreground", "Did become active", "Will terminate"}) {
        EXPECT_TRUE(sink.Contains(text)) << text;
    }
}

// The source's state is set before each Create, so it is read at start-up rather than received as
// an event. Between entering the foreground and becoming active the application is neither
// backgrounded nor active, which is why both values are false for the second notifier.
TEST_F(ApplicationStatusChangeNotifierTest, InitialStateComesFromTheMainThread) {
    source_->PostDidEnterBackground();
    auto inBackground = Create();
    // The temporary recorder lives until the end of the statement, so values holds just what was
    // delivered on subscribing.
    EXPECT_EQ(Recorder<bool>(inBackground->GetObservableIsBackgroundedStatus()).values, std::vector<bool>{true});
    EXPECT_EQ(Recorder<bool>(inBackground->GetObservableIsActiveStatus()).values, std::vector<bool>{false});
    source_->PostWillEnterForeground();
    auto inactive = Create();
    EXPECT_EQ(Recorder<bool>(inactive->GetObservableIsBackgroundedStatus()).values, std::vector<bool>{false});
    EXPECT_EQ(Recorder<bool>(inactive->GetObservableIsActiveStatus()).values, std::vector<bool>{false});
}

TEST_F(ApplicationStatusChangeNotifierTest, AMainThreadThatNeverAnswersDoesNotHangConstruction) {
    tavrin::test::CapturingLogSink sink;
    source_->PostDidEnterBackground();
    // The dispatcher holds the work for good, so the wait limit is what lets start-up go on; 20 ms
    // instead of the default 5000 keeps the test quick. The background state posted earlier has to
    // be reported even so.
    auto notifier = Create(false, 20ms);
    EXPECT_EQ(Recorder<bool>(notifier->GetObservableIsBackgroundedStatus()).values, std::vector<bool>{true});
    EXPECT_TRUE(sink.Contains("The main thread did not answer within [20ms]"));
}

// Unlike the other statuses, this one has no value until the first event, so the recorder starts
// empty. Posting 1 begins the interruption, 2 is logged and ignored without reaching either
// listener, and boost::none ends it, which leaves one call on each side.
TEST_F(ApplicationStatusChangeNotifierTest, AudioInterruptions) {
    tavrin::test::CapturingLogSink sink;
    auto notifier = Create();
    Recorder<bool> interrupted(notifier->GetObservableAudioInterruptionInProgress());
    EXPECT_TRUE(interrupted.values.empty());
    int began = 0;
    int ended = 0;
    auto r1 = notifier->RegisterDidBeginAudioInterruptionNotificationHandler([&] { return ++began > 0; });
    auto r2 = notifier->RegisterDidEndAudioInterruptionNotificationHandler([&] { return ++ended > 0; });
    source_->PostAudioInterruption(int64_t{1});
    source_->PostAudioInterruption(int64_t{2});
    source_->PostAudioInterruption(boost::none);
    EXPECT_EQ(interrupted.values, (std::vector<bool>{true, false}));
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(sink.Contains("Received ignored audio session interruption notification with reason [2]"));
    EXPECT_TRUE(sink.Contains("Audio session interruption began"));
    EXPECT_TRUE(sink.Contains("Audio session interruption ended"));
}

TEST_F(ApplicationStatusChangeNotifierTest, NetworkTypeIsRepublishedBeforeDidBecomeActiveListeners) {
    tavrin::test::CapturingLogSink sink;
    auto notifier = Create();
    EXPECT_TRUE(sink.Contains("Current network connection type is [WiFi]"));
    Recorder<NetworkConnectionType> types(notifier->GetObservableNetworkConnectionType());
    NetworkConnectionType seenByListener = NetworkConnectionType::Unknown;
    // The listener looks at the last recorded type at the moment it is called, so it sees
    // Cellular_4G only if the new type was published first. types already holds WiFi from
    // subscribing, so back() is not called on an empty vector.
    auto registration = notifier->RegisterDidBecomeActiveNotificationHandler([&] {
        seenByListener = types.values.back();
        return true;
    });
    reachability_->flags = INetworkReachability::kReachable | INetworkReachability::kIsWwan;
    reachability_->technology = "CTRadioAccessTechnologyLTE";
    source_->PostDidBecomeActive();
    EXPECT_EQ(seenByListener, NetworkConnectionType::Cellular_4G);
    EXPECT_EQ(notifier->GetCurrentNetworkConnectionType(), NetworkConnectionType::Cellular_4G);
    EXPECT_EQ(types.values,
              (std::vector<NetworkConnectionType>{NetworkConnectionType::WiFi, NetworkConnectionType::Cellular_4G}));
}

// The registration and the source both outlive the notifier here, so posting must neither reach
// the listener nor touch the destroyed object.
TEST_F(ApplicationStatusChangeNotifierTest, EventsAfterTheNotifierIsGoneDoNothing) {
    auto notifier = Create();
    int calls = 0;
    auto registration = notifier->RegisterWillTerminateNotificationHandler([&] { return ++calls > 0; });
    notifier.reset();
    source_->PostWillTerminate();
    source_->PostDeviceOrientation(1);
    EXPECT_EQ(calls, 0);
}

TEST_F(ApplicationStatusChangeNotifierTest, FactoryTakesTheReportedTypeFromTheVariable) {
    // Stays set through both construction and Create, and is removed before the checks, since the
    // environment belongs to the whole process and would leak into later tests.
    setenv(ApplicationStatusChangeNotifierFactory::kNetworkConnectionTypeVariable, "Cellular_4G", 1);
    ApplicationStatusChangeNotifierFactory factory(std::make_shared<MainThreadDispatcher>(true), eventHandlerFactory_,
                                                   observableFactory_, source_);
    auto notifier = factory.Create();
    unsetenv(ApplicationStatusChangeNotifierFactory::kNetworkConnectionTypeVariable);
    EXPECT_EQ(notifier->GetCurrentNetworkConnectionType(), NetworkConnectionType::Cellular_4G);
    for (const auto type : {NetworkConnectionType::NotConnected, NetworkConnectionType::WiFi,
                            NetworkConnectionType::Cellular_2G, NetworkConnectionType::Cellular_5G}) {
        ApplicationStatusChangeNotifierFactory fixed(std::make_shared<MainThreadDispatcher>(true), eventHandlerFactory_,
                                                     observableFactory_, source_,
                                                     std::make_shared<FixedNetworkReachability>(type));
        EXPECT_EQ(fixed.Create()->GetCurrentNetworkConnectionType(), type);
    }
}

// Only an "audio" entry counts, wherever it stands in the list: voip, audio, fetch allows both
// playing and recording, while voip alone allows neither. Video stays refused in all four cases.
TEST(AppPermissionsTest, AudioInBackgroundFollowsTheDeclaredModes) {
    auto source = std::make_shared<ApplicationEventSource>();
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"audio"}, true}, {{"voip", "audio", "fetch"}, true}, {{}, false}, {{"voip"}, false}};
    for (const auto& [modes, audio] : cases) {
        source->SetBackgroundModes(modes);
        os::linux::AppPermissions permissions(source);
        EXPECT_EQ(permissions.CanPlayAudioInBackground(), audio);
        EXPECT_EQ(permissions.CanRecordAudioInBackground(), audio);
        EXPECT_FALSE(permissions.CanRecordVideoInBackground());
    }
}

// 9 is no enumerator, so it prints as the type name and the number.
TEST(OrientationTest, PrintsNames) {
    std::ostringstream stream;
    stream << Orientation::PortraitUpsideDown << "," << static_cast<Orientation>(9);
    EXPECT_EQ(stream.str(), "PortraitUpsideDown,[Unknown tavrin::os::event::Orientation=9]");
}

}  // namespace
}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
