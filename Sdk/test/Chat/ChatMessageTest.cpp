/*
 * Checks how chat messages and their senders are built from protocol data, updated, compared and
 * printed. The tests make records with the helpers below, hand them to the message or user class
 * or to the stream operator, and read the result back through a snapshot, an observable property
 * or the printed text. The update test also subscribes to the properties before it applies a
 * change, so it sees which of them reported something and not just what they hold at the end.
 */
#include "Api/Chat/ChatMessage.h"
#include "Api/Chat/ChatUser.h"
#include "Api/Protocol/ChatMessageData.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <chrono>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using api::chat::ChatMessage;
using api::chat::ChatUser;
using api::common::SystemTimePoint;
using api::protocol::ChatMessageData;
using api::protocol::ChatUserData;
using tavrin::room::MemberRole;

// Counts microseconds from the epoch, so 0 is the epoch itself and 2000 is two milliseconds after
// it.
SystemTimePoint ChatRecordAt(int64_t microseconds) {
    return SystemTimePoint(std::chrono::microseconds(microseconds));
}

ChatUserData ChatRecordSender(boost::optional<std::string> sessionId, const std::string& name,
                              MemberRole role = MemberRole::Participant, int64_t lastUpdate = 1000) {
    ChatUserData data;
    data.SessionId = std::move(sessionId);
    data.ScreenName = name;
    data.Role = role;
    data.LastUpdate = ChatRecordAt(lastUpdate);
    return data;
}

ChatMessageData ChatRecord(const std::string& id, ChatUserData from, const std::string& text = "hello",
                           const std::string& mimeType = "text/plain") {
    return ChatMessageData(id, ChatRecordAt(2000), ChatRecordAt(0), std::move(from), text, mimeType);
}

// Counts the changes a property reports after subscribing, leaving out the value given on subscribing.
template <typename T>
class ChatChangeCounter {
public:
    explicit ChatChangeCounter(const std::shared_ptr<tavrin::common::Observable<T>>& property)
        : subscription_(property->Subscribe([this](const tavrin::common::ObservableChange<T>& change) {
              ++seen_;
              last_ = change.value;
          })) {}
    // The value given on subscribing is counted in seen_ as well and taken off here: one later
    // edit leaves seen_ at 2 and gives 1. A property that reported nothing on subscribing would
    // give -1, which fails even a row that expects 0.
    int Changes() const { return seen_ - 1; }
    const T& Last() const { return last_; }

private:
    // This field and last_ must stay above subscription_: members are initialised in declaration
    // order, and the callback already writes to both while Subscribe runs. Declared below it,
    // their initialisers would wipe out the first count.
    int seen_ = 0;
    T last_{};
    std::unique_ptr<tavrin::common::Disposable> subscription_;
};

// GoogleTest builds a new fixture for each test. The factories are built in declaration order, and
// the later ones take the earlier ones as arguments, so their order must stay.
class ChatMessageTest : public ::testing::Test {
protected:
    std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    std::shared_ptr<const api::common::ObservablePropertyFactory> properties_ =
        std::make_shared<const api::common::ObservablePropertyFactory>(observables_);
};

// Fields of the same type get different values, such as 2000, 0 and 1000 for the three times, so a
// field copied to the wrong place shows up.
TEST_F(ChatMessageTest, SnapshotsGiveBackWhatTheMessageWasMadeOf) {
    const auto message = ChatMessage::CreateChatMessage(
        ChatRecord("m-1", ChatRecordSender(std::string("s-1"), "Ann", MemberRole::Presenter)), properties_);
    const auto state = ChatMessage::GetCurrentState(message);
    EXPECT_EQ(state.MessageId, "m-1");
    EXPECT_EQ(state.Timestamp, ChatRecordAt(2000));
    EXPECT_EQ(state.DeletedTimestamp, ChatRecordAt(0));
    EXPECT_EQ(state.From.SessionId, boost::optional<std::string>("s-1"));
    EXPECT_EQ(state.From.ScreenName, "Ann");
    EXPECT_EQ(state.From.Role, MemberRole::Presenter);
    EXPECT_EQ(state.From.LastUpdate, ChatRecordAt(1000));
    EXPECT_EQ(state.Message, "hello");
    EXPECT_EQ(state.MimeType, "text/plain");

    // A sender without session id gets an empty one, which its snapshot then carries.
    const auto anonymous =
        ChatMessage::CreateChatMessage(ChatRecord("m-2", ChatRecordSender(boost::none, "Bob")), properties_);
    EXPECT_EQ(anonymous->GetObservableFrom()->GetValue()->GetSessionId(), "");
    EXPECT_EQ(ChatMessage::GetCurrentState(anonymous).From.SessionId, boost::optional<std::string>(""));

    // A null message is accepted and gives a record of defaults. Its two message times differ: the
    // timestamp is the earliest time point, the deletion time a default-built one. The session id
    // is unset here, unlike the empty one of the anonymous sender above.
    const auto empty = ChatMessage::GetCurrentState(nullptr);
    EXPECT_EQ(empty.MessageId, "");
    EXPECT_EQ(empty.Timestamp, SystemTimePoint::min());
    EXPECT_EQ(empty.DeletedTimestamp, SystemTimePoint());
    EXPECT_FALSE(empty.From.SessionId);
    EXPECT_EQ(empty.From.ScreenName, "");
    EXPECT_EQ(empty.From.Role, MemberRole::Audience);
    EXPECT_EQ(empty.From.LastUpdate, SystemTimePoint::min());
    EXPECT_EQ(empty.Message, "");
    EXPECT_EQ(empty.MimeType, "");
}

// Each row starts from a message by Ann with text hello and type text/plain, applies one update
// and counts the reports. The sender is matched by session id: the same id changes the held user
// in place, another id puts a new user object into the property.
TEST_F(ChatMessageTest, UpdateReportsOnlyWhatChangedAndReplacesTheSenderOnlyForAnotherSession) {
    struct Case {
        const char* name;
        boost::optional<std::string> senderBefore;
        ChatMessageData update;
        int textChanges;
        int mimeTypeChanges;
        int timeStampChanges;
        bool senderReplaced;
        int nameChanges;  // of the sender held before
        std::string sessionAfter;
        std::string nameAfter;
    };
    // The three numbers in a row are the changes of text, MIME type and time, followed by the
    // replacement flag and the name changes. In the "new text only" row, 1, 0, 0, false, 0 means
    // that the text alone reports.
    const std::vector<Case> cases{
        {"the same values", std::string("s-1"), ChatRecord("m", ChatRecordSender(std::string("s-1"), "Ann")), 0, 0, 0,
         false, 0, "s-1", "Ann"},
        {"new text only", std::string("s-1"), ChatRecord("m", ChatRecordSender(std::string("s-1"), "Ann"), "edited"), 1,
         0, 0, false, 0, "s-1", "Ann"},
        {"new MIME type", std::string("s-1"),
         ChatRecord("m", ChatRecordSender(std::string("s-1"), "Ann"), "hello", "text/x"), 0, 1, 0, false, 0, "s-1",
         "Ann"},
        {"deleted", std::string("s-1"),
         ChatMessageData("m", ChatRecordAt(2000), ChatRecordAt(5000), ChatRecordSender(std::string("s-1"), "Ann"),
                         "hello", "text/plain"),
         0, 0, 0, false, 0, "s-1", "Ann"},
        {"same session, new name", std::string("s-1"), ChatRecord("m", ChatRecordSender(std::string("s-1"), "Anna")), 0,
         0, 0, false, 1, "s-1", "Anna"},
        {"another session", std::string("s-1"), ChatRecord("m", ChatRecordSender(std::string("s-2"), "Bob")), 0, 0, 0,
         true, 0, "s-2", "Bob"},
        {"no session for a sender with one", std::string("s-1"),
         ChatRecord("m", ChatRecordSender(boost::none, "Nobody")), 0, 0, 0, true, 0, "", "Nobody"},
        // Equal by session id: the property keeps the sender it holds, with its old details.
        {"no session for a sender without one", boost::none, ChatRecord("m", ChatRecordSender(boost::none, "Nobody")),
         0, 0, 0, false, 0, "", "Ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message =
            ChatMessage::CreateChatMessage(ChatRecord("m", ChatRecordSender(c.senderBefore, "Ann")), properties_);
        // This copy of the pointer keeps the first sender alive through the update. Otherwise a
        // replaced sender could be freed and its address used again for the new one, which would
        // spoil the address comparison below.
        const auto senderBefore = message->GetObservableFrom()->GetValue();
        // The counters have to subscribe before Update runs, or the new value would arrive as the
        // starting value and not be counted.
        ChatChangeCounter<std::string> text(message->GetObservableMessage());
        ChatChangeCounter<std::string> mimeType(message->GetObservableMimeType());
        ChatChangeCounter<tavrin::chat::ChatMessage::TimePoint> timeStamp(message->GetObservableTimeStamp());
        ChatChangeCounter<std::shared_ptr<tavrin::chat::ChatUser>> from(message->GetObservableFrom());
        ChatChangeCounter<std::string> name(senderBefore->GetObservableScreenName());

        message->Update(c.update);

        EXPECT_EQ(message->GetMessageId(), "m");
        EXPECT_EQ(text.Changes(), c.textChanges);
        EXPECT_EQ(mimeType.Changes(), c.mimeTypeChanges);
        EXPECT_EQ(timeStamp.Changes(), c.timeStampChanges);
        EXPECT_EQ(from.Changes(), c.senderReplaced ? 1 : 0);
        // Compares addresses, because == on these pointers goes by session id and could not tell
        // an updated user from a new one with the same id.
        EXPECT_EQ(message->GetObservableFrom()->GetValue().get() != senderBefore.get(), c.senderReplaced);
        // For another session this stays 0: Bob arrives as a new user, and Ann's object keeps its
        // name.
        EXPECT_EQ(name.Changes(), c.nameChanges);
        const auto state = ChatMessage::GetCurrentState(message);
        EXPECT_EQ(state.From.SessionId, boost::optional<std::string>(c.sessionAfter));
        EXPECT_EQ(state.From.ScreenName, c.nameAfter);
        EXPECT_EQ(state.Message, c.update.Message);
        EXPECT_EQ(state.MimeType, c.update.MimeType);
        // A deletion shows here and not in the counters: in the "deleted" row the snapshot gives
        // 5000 while text, type, time and sender report nothing.
        EXPECT_EQ(state.DeletedTimestamp, c.update.DeletedTimestamp);
    }
}

TEST_F(ChatMessageTest, MessagesAndUsersAreEqualByIdOnly) {
    // The first two messages share id 10 but differ in sender and text, while the third repeats
    // the sender and text of the first under id 9. Comparing by content would turn both results
    // round.
    const auto first =
        ChatMessage::CreateChatMessage(ChatRecord("10", ChatRecordSender(std::string("s"), "Ann"), "one"), properties_);
    const auto sameId =
        ChatMessage::CreateChatMessage(ChatRecord("10", ChatRecordSender(std::string("t"), "Bob"), "two"), properties_);
    const auto otherId =
        ChatMessage::CreateChatMessage(ChatRecord("9", ChatRecordSender(std::string("s"), "Ann"), "one"), properties_);
    const std::shared_ptr<tavrin::chat::ChatMessage> a = first;
    const std::shared_ptr<tavrin::chat::ChatMessage> b = sameId;
    const std::shared_ptr<tavrin::chat::ChatMessage> c = otherId;
    const std::shared_ptr<tavrin::chat::ChatMessage> none;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    // Null equals null and no real message, on whichever side it stands, so the comparison must
    // look for null before it reads an id.
    EXPECT_FALSE(a == none);
    EXPECT_FALSE(none == a);
    EXPECT_TRUE(none == std::shared_ptr<tavrin::chat::ChatMessage>());
    // Lists compare element by element with the same rule.
    EXPECT_TRUE((std::list<std::shared_ptr<tavrin::chat::ChatMessage>>{a, c} ==
                 std::list<std::shared_ptr<tavrin::chat::ChatMessage>>{b, c}));

    // Users follow the same rule by session id: ann and renamed differ in name and role, ann and
    // bob in the session alone.
    const std::shared_ptr<tavrin::chat::ChatUser> ann =
        ChatUser::CreateChatUser(ChatRecordSender(std::string("s"), "Ann"), properties_);
    const std::shared_ptr<tavrin::chat::ChatUser> renamed =
        ChatUser::CreateChatUser(ChatRecordSender(std::string("s"), "Anna", MemberRole::Moderator), properties_);
    const std::shared_ptr<tavrin::chat::ChatUser> bob =
        ChatUser::CreateChatUser(ChatRecordSender(std::string("t"), "Ann"), properties_);
    EXPECT_TRUE(ann == renamed);
    EXPECT_FALSE(ann == bob);
    EXPECT_FALSE(ann == std::shared_ptr<tavrin::chat::ChatUser>());
}

TEST_F(ChatMessageTest, PrinterWritesEveryFieldWithZuluTimes) {
    struct Case {
        const char* name;
        ChatMessageData data;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"with session",
         ChatMessageData("m-7", ChatRecordAt(1609459200000001), ChatRecordAt(0),
                         ChatRecordSender(std::string("s-1"), "Ann", MemberRole::Presenter, 0), "hi", "text/plain"),
         "ChatMessageData[Message ID=m-7, Timestamp=2021-01-01T00:00:00.000001Z, Deleted "
         "Timestamp=1970-01-01T00:00:00.000000Z, From=ChatUserData[SessionId=s-1, ScreenName=Ann, Role=Presenter, "
         "LastUpdate=1970-01-01T00:00:00.000000Z], Message=hi, MIME Type=text/plain]"},
        {"no session, role outside the enumeration",
         ChatMessageData("", ChatRecordAt(0), ChatRecordAt(0),
                         ChatRecordSender(boost::none, "Bob", static_cast<MemberRole>(9), 0), "", ""),
         "ChatMessageData[Message ID=, Timestamp=1970-01-01T00:00:00.000000Z, Deleted "
         "Timestamp=1970-01-01T00:00:00.000000Z, From=ChatUserData[SessionId=N/A, ScreenName=Bob, Role=, "
         "LastUpdate=1970-01-01T00:00:00.000000Z], Message=, MIME Type=]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream printed;
        printed << c.data;
        EXPECT_EQ(printed.str(), c.expected);
    }
    // The earliest time point, which an unsent message carries, prints without failing.
    std::ostringstream earliest;
    earliest << ChatMessage::GetCurrentState(nullptr);
    // A backward search from position 0 can match at the very start alone, so a result of 0 means
    // the text begins with this prefix. The digits of the time are left unchecked.
    EXPECT_EQ(earliest.str().rfind("ChatMessageData[Message ID=, Timestamp=", 0), 0u) << earliest.str();
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
