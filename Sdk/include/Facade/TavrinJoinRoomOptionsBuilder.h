#pragma once

#include "Sdk/Facade/TavrinJoinRoomOptions.h"
#include "Sdk/Facade/TavrinMemberRole.h"
#include "Sdk/Facade/TavrinStreamWrapper.h"
#include "Sdk/Facade/TavrinString.h"

#include <memory>
#include <optional>
#include <vector>

namespace tavrin {
namespace facade {

// Configures joining a room. Every setter returns this builder.
class TavrinJoinRoomOptionsBuilder {
public:
    // The member's own streams: absent for none given.
    using Streams = std::optional<std::vector<std::shared_ptr<TavrinStreamWrapper>>>;

    virtual ~TavrinJoinRoomOptionsBuilder() = default;

    // Lists: absent is empty. Texts: absent is "null". Roles throw TavrinException outside their range.
    virtual std::shared_ptr<TavrinJoinRoomOptionsBuilder> withCapabilities(const TavrinStringArray& capabilities) = 0;
    virtual std::shared_ptr<TavrinJoinRoomOptionsBuilder> withRole(TavrinMemberRole role) = 0;
    virtual std::shared_ptr<TavrinJoinRoomOptionsBuilder> withScreenName(const TavrinString& screenName) = 0;
    virtual std::shared_ptr<TavrinJoinRoomOptionsBuilder> withRoomId(const TavrinString& roomId) = 0;
    virtual std::shared_ptr<TavrinJoinRoomOptionsBuilder> withRoomAlias(const TavrinString& roomAlias) = 0;
    // Throws TavrinInvalidArgumentException for absent streams or an absent element; an empty list
    // sets no stream.
    virtual std::shared_ptr<TavrinJoinRoomOptionsBuilder> withStreams(const Streams& streams) = 0;
    virtual std::shared_ptr<TavrinJoinRoomOptions> buildJoinRoomOptions() = 0;
};

}  // namespace facade
}  // namespace tavrin
