/*
 * Brings the room named in the join options into line with the one a stream token requires. The
 * token is decoded first, then its required tag, if there is one, is compared with working copies
 * of the id and alias, and only after that is the builder written. Failures are reported as a
 * false result with a message on the error stream.
 */
#include "Api/Express/JoinRoomOptionsUtilities.h"

#include "Api/Express/JoinRoomOptions.h"
#include "Api/Express/JoinRoomOptionsBuilder.h"
#include "DigestToken/DigestTokenDecoder.h"
#include "DigestToken/ParsedToken.h"

#include <boost/optional.hpp>

#include <exception>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

// The options' id or alias against the one the token requires: false on a mismatch, else the token's value.
bool ReconcileJoinRoomValue(const char* what, const std::string& required, boost::optional<std::string>* value,
                            std::ostream* errorStream) {
    // The comparison is exact, so letter case and spaces count. With "r1" in the options, a token
    // for "r2" fails and one for "r1" passes; with no value in the options, the token's value is
    // taken.
    if (*value && **value != required) {
        *errorStream << "Provided channel/room " << what << " [" << **value << "] does not match " << what
                     << " in token [" << required << "]";
        return false;
    }
    *value = required;
    return true;
}

}  // namespace

bool JoinRoomOptionsUtilities::TryUpdateRoomOptionsBuilderFromToken(const std::string& streamToken,
                                                                    const digesttoken::DigestTokenDecoder& decoder,
                                                                    const JoinRoomOptions& options,
                                                                    JoinRoomOptionsBuilder* builder,
                                                                    std::ostream* errorStream) {
    digesttoken::DigestTokenDecoder::DecodeResult decoded;
    try {
        decoded = decoder.Decode(streamToken);
    } catch (const std::exception& e) {
        // A digest prefix over a body that is not Base64 or not JSON: the token is bad, not the caller.
        *errorStream << "Unable to parse stream token [***]. Failed with status code ["
                     << digesttoken::DigestTokenDecodeResult::kBadToken << "]";
        return false;
    }
    // A decoder can also report failure through its result without throwing. The message gives the
    // status and masks the token.
    if (decoded.result != digesttoken::DigestTokenDecodeResult::kDecoded) {
        *errorStream << "Unable to parse stream token [***]. Failed with status code [" << decoded.result << "]";
        return false;
    }
    // Copies, because the options are const and the builder must not change before the checks are
    // over.
    boost::optional<std::string> roomId = options.RoomId;
    boost::optional<std::string> roomAlias = options.RoomAlias;
    const auto parsed = digesttoken::ParsedToken::FromDigestTokenDecodeResult(decoded);
    if (parsed.requiredTag) {
        const auto& tag = *parsed.requiredTag;
        switch (tag.GetType()) {
            // Channel and room tags share a case, since both are compared with the same field of
            // the options.
            case digesttoken::TokenRequiredTagType::ChannelId:
            case digesttoken::TokenRequiredTagType::RoomId:
                if (!ReconcileJoinRoomValue("id", tag.GetValue(), &roomId, errorStream)) {
                    return false;
                }
                break;
            case digesttoken::TokenRequiredTagType::ChannelAlias:
            case digesttoken::TokenRequiredTagType::RoomAlias:
                if (!ReconcileJoinRoomValue("alias", tag.GetValue(), &roomAlias, errorStream)) {
                    return false;
                }
                break;
            // Other kinds of tag set no condition on the room here, so the options' own values go
            // through.
            default:
                break;
        }
    }
    // Reached only when nothing failed. Without a required tag this writes the options' own values
    // again, and an absent value leaves the builder's as it was.
    if (roomId) {
        builder->WithRoomId(*roomId);
    }
    if (roomAlias) {
        builder->WithRoomAlias(*roomAlias);
    }
    return true;
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
