#pragma once

namespace tavrin {
namespace express {

// Built by a JoinRoomOptionsBuilder; read by the Express operations.
class JoinRoomOptions {
public:
    virtual ~JoinRoomOptions() = default;
};

}  // namespace express
}  // namespace tavrin
