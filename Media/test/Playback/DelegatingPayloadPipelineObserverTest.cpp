/*
 * Checks an observer that forwards calls to an exchangeable delegate and passes the delegate's
 * events on to its own listeners. Listeners register once with the delegating observer and must
 * keep receiving events as delegates are swapped, including a return to an earlier one. Calls made
 * on the observer go to the current delegate. Once the observer is gone, the delegate must be free
 * of its forwarding listeners and go on working.
 */
#include "Media/DelegatingPayloadPipelineObserver.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Media/PayloadPipelineObserver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

class DelegatingPayloadPipelineObserverTest : public testing::Test {
protected:
    std::shared_ptr<PayloadPipelineObserver> Delegate() {
        return std::make_shared<PayloadPipelineObserver>(std::make_shared<event::EventHandlerFactory>(disposables_));
    }

    // Counts the first-payload and dimension events that reach a listener of the delegating observer.
    void Listen(const std::shared_ptr<DelegatingPayloadPipelineObserver>& observer, int* count) {
        // A first payload adds 1 and a dimension change adds 100, so one counter shows both: 101
        // means one of each.
        registrations_.push_back(observer->RegisterFirstPayloadReceivedHandler([count] {
            ++*count;
            return true;
        }));
        registrations_.push_back(
            observer->RegisterVideoDisplayDimensionsChangedHandler([count](const pipeline::video::Dimensions&) {
                *count += 100;
                return true;
            }));
    }

    // Declared before the event factory, whose initializer uses it; members are initialized in
    // order of declaration.
    std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<const event::EventHandlerFactory> events_ =
        std::make_shared<const event::EventHandlerFactory>(disposables_);
    // Holds the listeners' registrations; dropping an entry ends that listener.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
};

TEST_F(DelegatingPayloadPipelineObserverTest, ListenersFollowEveryDelegate) {
    const auto a = Delegate();
    const auto b = Delegate();
    const auto observer = DelegatingPayloadPipelineObserver::CreateDelegatingPayloadPipelineObserver(a, events_);
    int before = 0;
    Listen(observer, &before);
    EXPECT_EQ(observer->OnNewDelegate(a), a);  // already attached: nothing changes
    a->OnVideoDisplayDimensionsChanged({});
    // 100 and not 200: attaching the same delegate again must not subscribe to it twice.
    EXPECT_EQ(before, 100);
    // The return value is the delegate that was replaced.
    EXPECT_EQ(observer->OnNewDelegate(b), a);
    int between = 0;
    Listen(observer, &between);
    a->OnVideoDisplayDimensionsChanged({});         // the previous delegate no longer reaches the listeners
    observer->OnVideoDisplayDimensionsChanged({});  // goes to b
    EXPECT_EQ(before, 200);
    EXPECT_EQ(between, 100);
    EXPECT_EQ(observer->OnNewDelegate(a), b);
    int after = 0;
    Listen(observer, &after);
    // One event from the returned delegate reaches all three listeners once, although each was
    // registered under a different delegate: 200 to 300, 100 to 200, 0 to 100.
    a->OnVideoDisplayDimensionsChanged({});
    EXPECT_EQ(before, 300);
    EXPECT_EQ(between, 200);
    EXPECT_EQ(after, 100);
    b->OnVideoDisplayDimensionsChanged({});
    EXPECT_EQ(before, 300);
    // The front entry is the first-payload registration of the first listener, so its count stays
    // at 300 while the last listener goes from 100 to 101.
    registrations_.front().reset();  // disposing stops the listener whatever the delegate
    a->OnFirstPayloadReceived();
    EXPECT_EQ(before, 300);
    EXPECT_EQ(after, 101);
}

TEST_F(DelegatingPayloadPipelineObserverTest, CallsAndCountsGoToTheDelegate) {
    const auto delegate = Delegate();
    auto observer = DelegatingPayloadPipelineObserver::CreateDelegatingPayloadPipelineObserver(delegate, events_);
    for (int listener = 0; listener < 3; ++listener) {
        registrations_.push_back(
            observer->RegisterNativeFrameNotificationHandler([](const INativeFrameNotification&) { return true; }));
    }
    EXPECT_EQ(observer->GetNativeFrameListenerCount(), 1u);  // its own forwarding listener on the delegate
    int requested = 0;
    registrations_.push_back(observer->RegisterLastFrameCapturedOrRenderedRequestedHandler([&requested] {
        ++requested;
        return true;
    }));
    observer->RequestLastFrameCapturedOrRendered();
    EXPECT_EQ(requested, 1);
    int delegateOwn = 0;
    // Registered on the delegate itself and held outside registrations_, so it outlives the
    // clearing below. The earlier request came before it and is not counted.
    const auto own = delegate->RegisterLastFrameCapturedOrRenderedRequestedHandler([&delegateOwn] {
        ++delegateOwn;
        return true;
    });
    registrations_.clear();
    observer.reset();
    // Zero shows that the observer took its forwarding listener off the delegate when it was
    // destroyed.
    EXPECT_EQ(delegate->GetNativeFrameListenerCount(), 0u);
    delegate->RequestLastFrameCapturedOrRendered();
    EXPECT_EQ(delegateOwn, 1);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
