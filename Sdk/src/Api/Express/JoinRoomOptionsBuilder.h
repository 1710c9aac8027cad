/*
 * Declares the fluent builder behind the public interface for room options. Unlike the channel
 * builder it keeps one member for each option, because JoinRoomOptions takes all its values in its
 * constructor and has no default one. A new option therefore needs a member here, a line in the
 * copying constructor and an argument in the build.
 */
#pragma once

#include "Api/Express/JoinRoomOptions.h"
#include "Sdk/Express/JoinRoomOptionsBuilder.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Starts empty or from existing options; serves one build.
class JoinRoomOptionsBuilder final : public tavrin::express::JoinRoomOptionsBuilder {
public:
    JoinRoomOptionsBuilder() = default;
    // Throws TavrinException unless the options are the SDK's own.
    explicit JoinRoomOptionsBuilder(const tavrin::express::JoinRoomOptions& options);

    JoinRoomOptionsBuilder& WithCapabilities(const std::vector<std::string>& capabilities) override;
    JoinRoomOptionsBuilder& WithRole(const tavrin::room::MemberRole& role) override;
    JoinRoomOptionsBuilder& WithScreenName(const std::string& screenName) override;
    JoinRoomOptionsBuilder& WithRoomId(const std::string& roomId) override;
    JoinRoomOptionsBuilder& WithRoomAlias(const std::string& roomAlias) override;
    JoinRoomOptionsBuilder& WithStreams(const std::vector<std::shared_ptr<tavrin::room::Stream>>& streams) override;
    // Moves the members out, so their contents are no longer dependable afterwards.
    std::shared_ptr<const tavrin::express::JoinRoomOptions> BuildJoinRoomOptions() override;

private:
    // These optionals stay empty until their setter runs or existing options supply a value, and
    // the build passes that emptiness on.
    boost::optional<tavrin::room::MemberRole> memberRole_;
    boost::optional<std::string> screenName_;
    boost::optional<std::string> roomId_;
    boost::optional<std::string> roomAlias_;
    boost::optional<JoinRoomOptions::StreamList> streams_;
    // Has no absent state: an empty list also stands for capabilities that were never given.
    std::vector<std::string> capabilities_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
