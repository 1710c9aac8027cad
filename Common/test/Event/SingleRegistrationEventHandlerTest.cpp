/*
 * Exercises an event handler that holds at most one listener, with an int and a moved unique_ptr
 * as the event's arguments. AddListener takes a listener built on a weak reference to a Reader,
 * plus a description, and returns a disposable. Trigger hands the value on to Reader::OnData,
 * which records a number and keeps the pointer. The tests end registrations through the
 * disposable, through expiry of the listener or through RemoveListener, then look at
 * HasRegistration or at what the reader received.
 */
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/System/TavrinDebugAssert.h"
#include "Event/SingleRegistrationEventHandler.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace event {
namespace {

using Disposable = std::unique_ptr<disposable::IDisposable>;
using SingleRegistrationEventHandlerHandler = SingleRegistrationEventHandler<int, std::unique_ptr<int>&&>;

class Reader {
public:
    // Folds both arguments into one number, so one comparison checks socket and value together:
    // socket 2 with value 7 gives 207. The value is read before the move, since data is null once
    // kept has taken it.
    void OnData(int socket, std::unique_ptr<int>&& data) {
        received.push_back(socket * 100 + *data);
        kept = std::move(data);
    }

    std::vector<int> received;
    std::unique_ptr<int> kept;
};

class SingleRegistrationEventHandlerTest : public testing::Test {
protected:
    std::shared_ptr<SingleRegistrationEventHandlerHandler> handler_ =
        SingleRegistrationEventHandlerFactory(std::make_shared<const disposable::DisposableFactory>())
            .CreateEventHandler<SingleRegistrationEventHandlerHandler>();
};

TEST_F(SingleRegistrationEventHandlerTest, MovesTheValueIntoTheOneListener) {
    handler_->Trigger(1, std::make_unique<int>(5));  // no listener: dropped

    auto reader = std::make_shared<Reader>();
    Disposable registration = handler_->AddListener(
        SingleRegistrationEventHandlerHandler::CreateEventListener(&Reader::OnData, std::weak_ptr<Reader>(reader)),
        "reader");
    auto data = std::make_unique<int>(7);
    handler_->Trigger(2, std::move(data));
    EXPECT_EQ(reader->received, (std::vector<int>{207}));
    // Stops the test if the pointer did not arrive, because the next line dereferences it.
    ASSERT_TRUE(reader->kept);
    EXPECT_EQ(*reader->kept, 7);

    registration->Dispose();
    EXPECT_FALSE(handler_->HasRegistration());
}

TEST_F(SingleRegistrationEventHandlerTest, SecondRegistrationIsRefusedAndLogged) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::CapturingLogSink sink;
    // Throttling is off while the second AddListener runs, so that it cannot hold back the record
    // checked below. exchange returns the earlier setting, which is put back afterwards for other
    // tests.
    const bool throttle = system::TavrinDebugAssert::throttleLogging.exchange(false);
    auto reader = std::make_shared<Reader>();
    Disposable first = handler_->AddListener(
        SingleRegistrationEventHandlerHandler::CreateEventListener(&Reader::OnData, std::weak_ptr<Reader>(reader)),
        "first");
    auto other = std::make_shared<Reader>();
    Disposable second = handler_->AddListener(
        SingleRegistrationEventHandlerHandler::CreateEventListener(&Reader::OnData, std::weak_ptr<Reader>(other)),
        "second");
    system::TavrinDebugAssert::throttleLogging.store(throttle);

    EXPECT_TRUE(sink.Contains(
        "Unable to register for a method [second] if a registration is already created with description [first]."));
    EXPECT_EQ(expectedDebugAssertions.Count(), 1u);
    // Disposing the refused registration must leave the first one in place: the trigger below
    // still reaches reader, with 1 * 100 + 1 = 101.
    second->Dispose();
    handler_->Trigger(1, std::make_unique<int>(1));
    EXPECT_EQ(reader->received, (std::vector<int>{101}));
    EXPECT_TRUE(other->received.empty());
}

TEST_F(SingleRegistrationEventHandlerTest, GoneListenerIsClearedAndItsOldDisposableSparesTheNextOne) {
    auto gone = std::make_shared<Reader>();
    Disposable old = handler_->AddListener(
        SingleRegistrationEventHandlerHandler::CreateEventListener(&Reader::OnData, std::weak_ptr<Reader>(gone)),
        "old");
    // Drops the only strong reference, so the listener's weak pointer has expired by the time of
    // the next Trigger.
    gone.reset();
    handler_->Trigger(1, std::make_unique<int>(1));
    EXPECT_FALSE(handler_->HasRegistration());

    auto reader = std::make_shared<Reader>();
    Disposable current = handler_->AddListener(
        SingleRegistrationEventHandlerHandler::CreateEventListener(&Reader::OnData, std::weak_ptr<Reader>(reader)),
        "current");
    old.reset();
    EXPECT_TRUE(handler_->HasRegistration()) << "an old registration's disposable ends only its own registration";
    handler_->Trigger(3, std::make_unique<int>(4));
    EXPECT_EQ(reader->received, (std::vector<int>{304}));
}

TEST_F(SingleRegistrationEventHandlerTest, RemoveListenerEndsWhateverIsPresent) {
    auto reader = std::make_shared<Reader>();
    Disposable registration = handler_->AddListener(
        SingleRegistrationEventHandlerHandler::CreateEventListener(&Reader::OnData, std::weak_ptr<Reader>(reader)),
        "reader");
    // The disposable is still held here, so the registration ends by this call and not by Dispose.
    handler_->RemoveListener();
    handler_->Trigger(1, std::make_unique<int>(1));
    EXPECT_TRUE(reader->received.empty());
}

}  // namespace
}  // namespace event
}  // namespace tavrin
