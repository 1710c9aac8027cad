#pragma once

#include "Sdk/Room/RoomOptions.h"
#include "Sdk/Room/RoomType.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace room {

// Collects the fields of room options; each With operation replaces its field and returns the builder.
class RoomOptionsBuilder {
public:
    virtual ~RoomOptionsBuilder() = default;

    virtual RoomOptionsBuilder& WithName(const std::string& name) = 0;
    // Leading and trailing white space is removed.
    virtual RoomOptionsBuilder& WithAlias(const std::string& alias) = 0;
    virtual RoomOptionsBuilder& WithDescription(const std::string& description) = 0;
    virtual RoomOptionsBuilder& WithType(const RoomType& type) = 0;
    virtual RoomOptionsBuilder& WithOptions(const std::vector<std::string>& options) = 0;
    // Moves the strings out: build once.
    virtual std::shared_ptr<RoomOptions> BuildRoomOptions() = 0;
};

}  // namespace room
}  // namespace tavrin
