/*
 * Checks how the factory puts a chat service together from a room service: which object it keeps,
 * which it takes the protocol and the re-join event from, and how it names the dispatcher. The
 * dispatcher here is a real one with its own thread, so tests hand it work and wait for the result
 * through a future. Listener counts on protocol_ and reJoined_, which inner_ is built from, show
 * whether a service is bound to them. The SDK context has to be started before delayed work can
 * run, and the fixture does that around each test.
 */
#include "FakeProtocol.h"
#include "FakeRoomServices.h"

#include "Api/Chat/RoomChatService.h"
#include "Api/SdkContextProvider.h"

#include "Sdk/Chat/RoomChatServiceFactory.h"
#include "Sdk/Room/RoomService.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/Thread.h"
#include "Common/Threading/ThreadsafeDispatcherWithDelay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using tavrin::chat::RoomChatServiceFactory;
using ChatService = api::chat::RoomChatService;

class RoomChatServiceFactoryTest : public ::testing::Test {
protected:
    // Delayed work runs on the SDK context's timers, which run while a holder has started the context.
    void SetUp() override { context_->StartIfStopped(); }
    // Balances the start made in SetUp, so that each test gives back its own hold on the context.
    void TearDown() override { context_->StopIfNoMoreStartsOutstanding(); }

    std::shared_ptr<tavrin::sdk::api::SdkContext> context_ =
        tavrin::sdk::api::SdkContextProvider::instance_->GetOrCreateContext(
            tavrin::sdk::api::SdkContext::Options::kDefault, nullptr);

    std::shared_ptr<ChatService> Create(const std::shared_ptr<tavrin::room::RoomService>& roomService,
                                        unsigned long batchSize = 100,
                                        const std::vector<std::string>& mimeTypes = {"text/plain"}) {
        const auto created = RoomChatServiceFactory::CreateRoomChatService(roomService, batchSize, mimeTypes);
        // The factory returns the public interface, while the tests read the dispatcher, batch
        // size and MIME types through the SDK's type. A failed cast is recorded and gives null, so
        // callers assert on the result before using it.
        auto service = std::dynamic_pointer_cast<ChatService>(created);
        EXPECT_NE(service, nullptr);
        return service;
    }

    // The name of the thread that runs work handed to the chat service's dispatcher, after a delay or not.
    static std::string ConsumerThreadName(const ChatService& service, bool delayed) {
        // The work shares ownership of the promise, so a step that runs only after the wait below
        // has given up still finds it alive.
        auto name = std::make_shared<std::promise<std::string>>();
        auto future = name->get_future();
        auto work = [name] { name->set_value(threading::Thread::GetThreadNameWithId(std::this_thread::get_id())); };
        // Declared outside the branch so that the handle of the delayed work is held until the
        // result is in.
        std::unique_ptr<disposable::IDisposable> pending;
        if (delayed) {
            pending =
                service.GetDispatcher()->DispatchInCancelable(std::chrono::milliseconds(1), std::move(work), "test");
        } else {
            service.GetDispatcher()->Dispatch(std::move(work), "test");
        }
        // The wait is bounded because get() would block for good if the work never ran. The empty
        // name returned then equals none of the expected ones, so the caller's comparison fails
        // too.
        if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "The dispatcher ran nothing";
            return "";
        }
        return future.get();
    }

    // The order of these members matters, as they are initialised from top to bottom: the event
    // needs disposables_, and inner_ needs both the protocol and the event.
    std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<event::EventHandler<>> reJoined_ = std::make_shared<event::EventHandler<>>(disposables_);
    std::shared_ptr<FakeProtocol> protocol_ = std::make_shared<FakeProtocol>();
    std::shared_ptr<FakeSdkRoomService> inner_ = std::make_shared<FakeSdkRoomService>(protocol_, reJoined_);
};

TEST_F(RoomChatServiceFactoryTest, DispatcherIsNamedAfterTheRoomActiveAtCreation) {
    struct Case {
        const char* name;
        std::string innerRoom;
        bool decorated;
        std::string decoratorRoom;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"no room", "", false, "", "RoomChatService:<not in room>-consumer"},
        {"room active", "room-7", false, "", "RoomChatService:room-7-consumer"},
        // The caller's object is asked, not the service beneath it.
        {"decorated, decorator's room", "inner-room", true, "outer-room", "RoomChatService:outer-room-consumer"},
        {"decorated, no room above", "inner-room", true, "", "RoomChatService:<not in room>-consumer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share inner_, so each one sets its room again before creating a service.
        inner_->SetActiveRoom(c.innerRoom);
        std::shared_ptr<tavrin::room::RoomService> given = inner_;
        // The decorator has a room of its own. With "inner-room" beneath and "outer-room" above,
        // the name must contain "outer-room".
        if (c.decorated) {
            auto decorator = std::make_shared<FakeDecorator>(inner_);
            decorator->SetActiveRoom(c.decoratorRoom);
            given = decorator;
        }
        const auto service = Create(given);
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(ConsumerThreadName(*service, false), c.expected);
        // Delayed work runs on the same consumer thread, by the context's timers.
        EXPECT_EQ(ConsumerThreadName(*service, true), c.expected);
    }
}

TEST_F(RoomChatServiceFactoryTest, NameDoesNotFollowLaterRoomChanges) {
    inner_->SetActiveRoom("first");
    const auto service = Create(inner_);
    ASSERT_NE(service, nullptr);
    // The room is read once, at creation, so the thread keeps the name made from "first".
    inner_->SetActiveRoom("second");
    EXPECT_EQ(ConsumerThreadName(*service, false), "RoomChatService:first-consumer");
}

TEST_F(RoomChatServiceFactoryTest, DecoratedServiceGoesOnWhileProtocolAndEventComeFromBeneath) {
    // Two layers, so that looking one level down is not enough to reach the SDK's own service.
    auto decorator = std::make_shared<FakeDecorator>(std::make_shared<FakeDecorator>(inner_));
    const auto service = Create(decorator, 42);
    ASSERT_NE(service, nullptr);

    // The outermost object is what the chat service keeps, so its calls go through the decorators.
    EXPECT_EQ(service->GetRoomService(), decorator);
    EXPECT_EQ(service->GetBatchSize(), 42u);
    // One listener on each event shows that the service found the protocol and the re-join event
    // of inner_ through both layers, and registered once.
    EXPECT_EQ(protocol_->GetRoomConversationEvent()->GetListenerCount(), 1u);
    EXPECT_EQ(reJoined_->GetListenerCount(), 1u);
    ASSERT_NE(service->GetLogger(), nullptr);
    EXPECT_EQ(service->GetLogger()->GetName(), "");
    EXPECT_FALSE(service->GetLogger()->GetKey());
}

TEST_F(RoomChatServiceFactoryTest, MimeTypesBecomeASet) {
    struct Case {
        const char* name;
        std::vector<std::string> given;
        std::unordered_set<std::string> expected;
    };
    const std::vector<Case> cases{
        {"twice the same", {"text/plain", "text/plain"}, {"text/plain"}},
        {"two kinds", {"application/json", "text/plain", "application/json"}, {"text/plain", "application/json"}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto service = Create(inner_, 100, c.given);
        ASSERT_NE(service, nullptr);
        // Sets compare without regard to order: three given types with one repeated become two. An
        // empty list stays empty, and no default type is added.
        EXPECT_EQ(service->GetMimeTypes(), c.expected);
    }
}

TEST_F(RoomChatServiceFactoryTest, ListenersAreBoundWeaklyAndEndWithTheService) {
    auto service = Create(inner_);
    ASSERT_NE(service, nullptr);
    ASSERT_EQ(protocol_->GetRoomConversationListeners().size(), 1u);
    // This copy outlives the registration, which allows it to be called after the service is gone.
    // Its result says whether to stay registered: true to stay, false to be dropped.
    const auto listener = protocol_->GetRoomConversationListeners().front();
    const api::protocol::RoomConversationEventData eventData{};

    // While the service lives its listeners stay registered when the events come.
    EXPECT_TRUE(listener(*protocol_, eventData));
    protocol_->GetRoomConversationEvent()->Trigger(*protocol_, eventData);
    reJoined_->Trigger();
    EXPECT_EQ(protocol_->GetRoomConversationEvent()->GetListenerCount(), 1u);
    EXPECT_EQ(reJoined_->GetListenerCount(), 1u);

    // The steps those events handed to the service's dispatcher have run and let go of it.
    ConsumerThreadName(*service, false);
    // The step waited for above was queued behind those of the events, so none of them still holds
    // the service and this releases the last reference. Without that wait, the counts below could
    // be read while the service was still alive on its own thread.
    service.reset();
    EXPECT_EQ(protocol_->GetRoomConversationEvent()->GetListenerCount(), 0u);
    EXPECT_EQ(reJoined_->GetListenerCount(), 0u);
    // A copy of the listener kept elsewhere holds the service only weakly and asks to be dropped.
    EXPECT_FALSE(listener(*protocol_, eventData));
}

TEST_F(RoomChatServiceFactoryTest, RoomServiceNotTheSdksOwnIsRefused) {
    // Both objects are created outside the case table so that their read counters can be checked
    // after the loop.
    const auto foreign = std::make_shared<ForeignRoomService>();
    const auto decoratedForeign = std::make_shared<FakeDecorator>(foreign);
    struct Case {
        const char* name;
        std::shared_ptr<tavrin::room::RoomService> given;
    };
    const std::vector<Case> cases{
        {"empty", nullptr},
        {"foreign", foreign},
        {"foreign beneath a decorator", decoratedForeign},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // All three cases must throw. The decorated one shows that the type is checked on the
            // object beneath, not on the decorator.
            RoomChatServiceFactory::CreateRoomChatService(c.given, 100, {"text/plain"});
            ADD_FAILURE() << "Expected TavrinException";
        } catch (const system::TavrinException& exception) {
            const std::string what = exception.what();
            // The text names the source file that threw, followed by a colon, and then the reason.
            EXPECT_NE(what.find("Chat/RoomChatServiceFactory.cpp:"), std::string::npos) << what;
            EXPECT_NE(what.find(": RoomService instance passed in is not of expected type RoomService"),
                      std::string::npos)
                << what;
        }
    }
    // Refused before anything else was asked of the service.
    EXPECT_EQ(foreign->ActiveRoomReads(), 0);
    // The type check comes before the room is read for the dispatcher's name, so the counters stay
    // at zero on the decorator as well.
    EXPECT_EQ(decoratedForeign->ActiveRoomReads(), 0);
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
