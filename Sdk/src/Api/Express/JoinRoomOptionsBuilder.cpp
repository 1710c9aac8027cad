/*
 * Gathers room options field by field and moves them into a shared const object at the end. A
 * builder can also begin with the values of existing options, so that a caller changes just a few
 * of them. Setters replace the earlier value and return the builder for chaining.
 */
#include "Api/Express/JoinRoomOptionsBuilder.h"

#include "Common/System/Checks.h"

#include <boost/algorithm/string/trim.hpp>

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

JoinRoomOptionsBuilder::JoinRoomOptionsBuilder(const tavrin::express::JoinRoomOptions& options) {
    const auto* own = dynamic_cast<const JoinRoomOptions*>(&options);
    // The pointer form of the cast gives null for a foreign type, and this check must come before
    // the fields are read through it.
    TAVRIN_CHECK(own != nullptr, "JoinRoomOptions provided are of wrong type");
    memberRole_ = own->MemberRole;
    screenName_ = own->ScreenName;
    // Id and alias are copied as they stand, without the trimming that their setters do.
    roomId_ = own->RoomId;
    roomAlias_ = own->RoomAlias;
    streams_ = own->Streams;
    capabilities_ = own->Capabilities;
}

JoinRoomOptionsBuilder& JoinRoomOptionsBuilder::WithCapabilities(const std::vector<std::string>& capabilities) {
    capabilities_ = capabilities;
    return *this;
}

JoinRoomOptionsBuilder& JoinRoomOptionsBuilder::WithRole(const tavrin::room::MemberRole& role) {
    memberRole_ = role;
    return *this;
}

JoinRoomOptionsBuilder& JoinRoomOptionsBuilder::WithScreenName(const std::string& screenName) {
    screenName_ = screenName;
    return *this;
}

JoinRoomOptionsBuilder& JoinRoomOptionsBuilder::WithRoomId(const std::string& roomId) {
    // Surrounding white space is dropped, so " room1 " is stored as "room1". A text of spaces
    // alone becomes an empty string, which still counts as a given id.
    roomId_ = boost::algorithm::trim_copy(roomId);
    return *this;
}

JoinRoomOptionsBuilder& JoinRoomOptionsBuilder::WithRoomAlias(const std::string& roomAlias) {
    roomAlias_ = boost::algorithm::trim_copy(roomAlias);
    return *this;
}

JoinRoomOptionsBuilder& JoinRoomOptionsBuilder::WithStreams(
    const std::vector<std::shared_ptr<tavrin::room::Stream>>& streams) {
    streams_ = streams;
    return *this;
}

std::shared_ptr<const tavrin::express::JoinRoomOptions> JoinRoomOptionsBuilder::BuildJoinRoomOptions() {
    return std::make_shared<const JoinRoomOptions>(std::move(memberRole_), std::move(screenName_), std::move(roomId_),
                                                   std::move(roomAlias_), std::move(streams_),
                                                   std::move(capabilities_));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
