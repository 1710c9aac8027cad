/*
 * Tests the facade's observable properties for members, the active room and chat messages over
 * real core hot properties that hold mock objects. Each test makes a core property, puts the
 * facade wrapper over it and works from both ends: what the core holds is read through the
 * wrapper, and what the wrapper is given is read back from the core. The checks compare the
 * wrapped core objects by pointer, so they show that the original objects travel in both
 * directions and in the same order.
 */
#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Facade/TavrinChatMessageWrapper.h"
#include "Sdk/Facade/TavrinMemberWrapper.h"
#include "Sdk/Facade/TavrinObservableChatMessagesWrapper.h"
#include "Sdk/Facade/TavrinObservableMembersWrapper.h"
#include "Sdk/Facade/TavrinObservableRoomWrapper.h"
#include "Sdk/Facade/TavrinRoomWrapper.h"

#include "Common/System/TavrinException.h"
#include "FacadeCoreMocks.h"
#include "SdkTest/RecordedLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace facade {
namespace {

using ::testing::NiceMock;

// Callers name T themselves, because it cannot be deduced from the braced lists and the bare
// nullptr they pass.
template <typename T>
std::shared_ptr<common::Observable<T>> FacadeRoomProperty(const T& value) {
    return sdk::api::common::HotObservableProperty<T>::CreateHotObservableProperty(value);
}

TEST(FacadeRoomObservablesTest, MembersArriveAsNewWrappersInTheRoomsOrderAndGoBackAsTheirCoreMembers) {
    const std::shared_ptr<room::Member> first = std::make_shared<NiceMock<FacadeMockMember>>();
    const std::shared_ptr<room::Member> second = std::make_shared<NiceMock<FacadeMockMember>>();
    const auto core = FacadeRoomProperty<room::Room::Members>({first, second});
    TavrinObservableMembersWrapper members(core);

    std::vector<std::vector<std::shared_ptr<TavrinMemberWrapper>>> delivered;
    const auto subscription =
        members.subscribe([&](const TavrinObservableChange<std::vector<std::shared_ptr<TavrinMemberWrapper>>>& change) {
            delivered.push_back(change.value());
        });
    ASSERT_EQ(delivered.size(), 1u) << "the hot property replays its value";
    ASSERT_EQ(delivered[0].size(), 2u);
    EXPECT_EQ(delivered[0][0]->wrappedMember(), first);
    EXPECT_EQ(delivered[0][1]->wrappedMember(), second);
    const auto read = members.getValue();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_NE(read[0], delivered[0][0]) << "a new wrapper per conversion";
    EXPECT_EQ(read[0]->wrappedMember(), first);

    // read[1] is a wrapper the subscriber never received, yet it still leads back to the second
    // member. The one write therefore shows up twice: as a new delivery to the subscriber and as
    // the new value of the core property.
    members.setValue({read[1]});
    ASSERT_EQ(delivered.size(), 2u);
    ASSERT_EQ(delivered[1].size(), 1u);
    EXPECT_EQ(delivered[1][0]->wrappedMember(), second);
    EXPECT_EQ(core->GetValue(), room::Room::Members({second}));

    // A core list holding an empty member has no public form: that change is skipped, not thrown.
    sdk::test::RecordedLog log("ApiObjC");
    // One valid member does not save the list: the whole change is dropped, so the subscriber
    // still has two deliveries and the log gains a single record.
    EXPECT_NO_THROW(core->SetValue({first, nullptr}));
    EXPECT_EQ(delivered.size(), 2u);
    EXPECT_EQ(log.Records().size(), 1u);
    // A direct read has no change to skip, so the same list makes it throw.
    EXPECT_THROW(members.getValue(), system::TavrinException);
}

TEST(FacadeRoomObservablesTest, TheActiveRoomIsARoomWrapperOrNullBothWays) {
    const std::shared_ptr<room::Room> joined = std::make_shared<NiceMock<FacadeMockRoom>>();
    const auto core = FacadeRoomProperty<std::shared_ptr<room::Room>>(nullptr);
    TavrinObservableRoomWrapper activeRoom(core);

    EXPECT_EQ(activeRoom.getValue(), nullptr);
    core->SetValue(joined);
    const auto room = activeRoom.getValue();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->wrappedRoom(), joined);
    EXPECT_EQ(room->wrappedImmutableRoom(), joined);

    activeRoom.setValue(nullptr);
    EXPECT_EQ(core->GetValue(), nullptr);
    // This wrapper was read before the property was cleared and still holds its room, so setting
    // it restores the very same core object.
    activeRoom.setValue(room);
    EXPECT_EQ(core->GetValue(), joined);
}

TEST(FacadeRoomObservablesTest, ChatMessagesKeepTheListsOrder) {
    // ReturnRef hands out references to these strings, so they must outlive the mocks' calls;
    // static storage ensures that.
    static const std::string olderId = "message-1";
    static const std::string newerId = "message-2";
    const auto olderMock = std::make_shared<NiceMock<FacadeMockChatMessage>>();
    const auto newerMock = std::make_shared<NiceMock<FacadeMockChatMessage>>();
    // The property tells lists apart by their messages' ids.
    ON_CALL(*olderMock, GetMessageId()).WillByDefault(::testing::ReturnRef(olderId));
    ON_CALL(*newerMock, GetMessageId()).WillByDefault(::testing::ReturnRef(newerId));
    const std::shared_ptr<chat::ChatMessage> older = olderMock;
    const std::shared_ptr<chat::ChatMessage> newer = newerMock;
    const auto core = FacadeRoomProperty<std::list<std::shared_ptr<chat::ChatMessage>>>({older, newer});
    TavrinObservableChatMessagesWrapper messages(core);

    const auto read = messages.getValue();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->wrappedChatMessage(), older);
    EXPECT_EQ(read[1]->wrappedChatMessage(), newer);
    // The same two messages go back reversed. Only the order of ids differs, from message-1,
    // message-2 to message-2, message-1, and the core must take that as a new list.
    messages.setValue({read[1], read[0]});
    EXPECT_EQ(core->GetValue(), (std::list<std::shared_ptr<chat::ChatMessage>>{newer, older}));
}

}  // namespace
}  // namespace facade
}  // namespace tavrin
