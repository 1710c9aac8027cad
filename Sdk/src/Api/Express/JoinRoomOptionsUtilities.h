#pragma once

#include <ostream>
#include <string>

namespace tavrin {
namespace sdk {
namespace digesttoken {
class DigestTokenDecoder;
}  // namespace digesttoken
namespace api {
namespace express {

class JoinRoomOptions;
class JoinRoomOptionsBuilder;

class JoinRoomOptionsUtilities {
public:
    // Takes the room id or alias that the stream token requires into the builder (made from the same
    // options). False, with one line on the error stream and the builder untouched, for a token that does
    // not decode, undecodable bodies included, or one that requires another room than the options name.
    static bool TryUpdateRoomOptionsBuilderFromToken(const std::string& streamToken,
                                                     const digesttoken::DigestTokenDecoder& decoder,
                                                     const JoinRoomOptions& options, JoinRoomOptionsBuilder* builder,
                                                     std::ostream* errorStream);
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
