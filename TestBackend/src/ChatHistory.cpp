/*
 * Keeps a bounded run of chat messages in a deque: Add numbers and stamps each one at the back and
 * drops the oldest from the front, while TryFetch cuts out a range by id, filters it and copies
 * one page. Ids come from a counter that only grows, so a dropped message's id is not given out
 * again. No lock is taken here, so concurrent use needs one outside.
 */
#include "ChatHistory.h"

#include <algorithm>
#include <cstdio>

namespace tavrin {
namespace testbackend {

// At least 1, because with 0 Add would drop the message just stored and then call back() on an
// empty deque.
ChatHistory::ChatHistory(size_t capacity) : capacity_(std::max<size_t>(capacity, 1)) {}

std::string ChatHistory::MessageId(uint64_t number) {
    // Fixed width: clients order messages by comparing ids as byte strings.
    char digits[24];
    // Number 12 gives "message-0000000012". Unpadded, "message-10" would sort before "message-9";
    // the order holds up to ten digits.
    std::snprintf(digits, sizeof(digits), "%010llu", static_cast<unsigned long long>(number));
    return std::string("message-") + digits;
}

// Overwrites any id or time stamp the message came with. The returned reference stays valid only
// until later calls push that message out.
const chat::ChatMessage& ChatHistory::Add(chat::ChatMessage message, int64_t now) {
    message.set_messageid(MessageId(++next_));
    message.set_timestamp(now);
    messages_.push_back(std::move(message));
    while (messages_.size() > capacity_) {
        messages_.pop_front();
    }
    return messages_.back();
}

bool ChatHistory::TryFind(const std::string& messageId, size_t* index) const {
    const auto found = std::find_if(messages_.begin(), messages_.end(),
                                    [&](const chat::ChatMessage& message) { return message.messageid() == messageId; });
    if (found == messages_.end()) {
        return false;
    }
    *index = static_cast<size_t>(found - messages_.begin());
    return true;
}

bool ChatHistory::TryFetch(const chat::FetchRoomConversation& request, std::vector<chat::ChatMessage>* page) const {
    size_t begin = 0;
    size_t end = messages_.size();
    if (request.has_aftermessageid()) {
        if (!TryFind(request.aftermessageid(), &begin)) {
            return false;
        }
        // begin and end form a half-open range, so the message named by "after" is stepped over,
        // while the one named by "before" is already excluded as the end.
        ++begin;
    }
    if (request.has_beforemessageid() && !TryFind(request.beforemessageid(), &end)) {
        return false;
    }
    const auto wanted = [&](const chat::ChatMessage& message) {
        return request.mimetypes().empty() || std::find(request.mimetypes().begin(), request.mimetypes().end(),
                                                        message.mimetype()) != request.mimetypes().end();
    };
    // Collects indexes, so only the messages of the final page are copied.
    std::vector<size_t> matching;
    for (size_t index = begin; index < end; ++index) {
        if (wanted(messages_[index])) {
            matching.push_back(index);
        }
    }
    // With five matches and a batch size of 2, a fetch after an id takes matches 0 and 1, any
    // other takes 3 and 4.
    const size_t count = std::min<size_t>(matching.size(), request.batchsize());
    // After a given message the page starts there; otherwise it ends at the newest one in range.
    const size_t first = request.has_aftermessageid() ? 0 : matching.size() - count;
    // Reached only once both ids were found, so a failed fetch leaves the caller's page untouched.
    page->clear();
    for (size_t index = first; index < first + count; ++index) {
        page->push_back(messages_[matching[index]]);
    }
    return true;
}

}  // namespace testbackend
}  // namespace tavrin
