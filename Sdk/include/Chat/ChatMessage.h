#pragma once

#include "Sdk/Chat/ChatUser.h"
#include "Sdk/Common/Observable.h"

#include <chrono>
#include <memory>
#include <string>

namespace tavrin {
namespace chat {

// A chat message as the programming interface shows it: the message id is fixed, the other fields are
// properties that change when the backend reports the same message again (edited, deleted, or with
// new sender details).
class ChatMessage {
public:
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

    virtual ~ChatMessage() = default;

    virtual const std::string& GetMessageId() const = 0;
    virtual std::shared_ptr<common::Observable<TimePoint>> GetObservableTimeStamp() const = 0;
    virtual std::shared_ptr<common::Observable<TimePoint>> GetObservableDeletedTimeStamp() const = 0;
    // Never holds an empty sender.
    virtual std::shared_ptr<common::Observable<std::shared_ptr<ChatUser>>> GetObservableFrom() const = 0;
    virtual std::shared_ptr<common::Observable<std::string>> GetObservableMessage() const = 0;
    virtual std::shared_ptr<common::Observable<std::string>> GetObservableMimeType() const = 0;
};

// Whether the two messages have the same id.
bool HaveSameId(const ChatMessage& a, const ChatMessage& b);

// The same object, or both present with equal message ids; an empty pointer equals only an empty one.
inline bool operator==(const std::shared_ptr<ChatMessage>& a, const std::shared_ptr<ChatMessage>& b) {
    return a.get() == b.get() || (a && b && HaveSameId(*a, *b));
}

}  // namespace chat
}  // namespace tavrin
