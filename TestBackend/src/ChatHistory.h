#pragma once

#include "chat.pb.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {

// The chat messages of one room, oldest first, with ids and time stamps that the backend assigns;
// beyond its capacity the oldest message goes.
class ChatHistory {
public:
    explicit ChatHistory(size_t capacity);

    // The id of the n-th message stored (from 1): ids sort as byte strings in the order of storing.
    static std::string MessageId(uint64_t number);

    // Stores the message under the next id, stamped `now` (milliseconds since 1970), and returns the
    // stored copy.
    const chat::ChatMessage& Add(chat::ChatMessage message, int64_t now);
    // The page a fetch asks for, oldest first: the first `batchSize` messages after `afterMessageId`
    // when it is given, otherwise the last ones before `beforeMessageId` (or the newest); only messages
    // of the given MIME types when there are any. False when a given message id is not (or no longer)
    // held.
    bool TryFetch(const chat::FetchRoomConversation& request, std::vector<chat::ChatMessage>* page) const;

private:
    // The index of the message with this id; false when there is none.
    bool TryFind(const std::string& messageId, size_t* index) const;

    const size_t capacity_;
    std::deque<chat::ChatMessage> messages_;
    uint64_t next_ = 0;
};

}  // namespace testbackend
}  // namespace tavrin
