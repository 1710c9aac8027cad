#pragma once

#include "mq.pb.h"

#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {

// What the room handlers read from and write into the envelopes of the room and chat requests.
class RoomMessages {
public:
    // A serialised mq.Response carrying an mq.Error with this reason.
    static std::string Error(const std::string& requestId, const std::string& reason);
    // The answer to a room or chat request carrying nothing but a status word; empty for another type.
    static std::string StatusOnly(const mq::Request& request, const std::string& word);
    // The room id a request names, read without its required fields; empty when it names none by id.
    static std::string RoomIdOf(const mq::Request& request);
    // The value of the connect option "key=value" for `key`; nothing when absent.
    static std::optional<std::string> ConnectOption(const std::vector<std::string>& options, const std::string& key);
    // The stream id of a member's stream URI: its path's last segment, without the query.
    static std::string StreamIdOfUri(const std::string& uri);
};

}  // namespace testbackend
}  // namespace tavrin
