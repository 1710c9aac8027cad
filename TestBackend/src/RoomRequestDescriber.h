#pragma once

#include "mq.pb.h"

#include <string>

namespace tavrin {
namespace testbackend {

// The records of the room and chat requests and of the frames pushed to sessions: the fields a test
// checks, PINs and tokens masked, chat texts left out.
class RoomRequestDescriber {
public:
    // False for a type that is not a room or chat request.
    static bool TryDescribe(const mq::Request& request, std::string* fields);
    // A pushed mq.Response: "event=<type> room=<id> members=<session ids>" for a room event, the room and
    // message ids for a conversation event, the stream and reason for a stream's end, the status word
    // for an answer.
    static std::string DescribePush(const mq::Response& response);
};

}  // namespace testbackend
}  // namespace tavrin
