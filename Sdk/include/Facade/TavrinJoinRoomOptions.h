#pragma once

namespace tavrin {
namespace facade {

// Options of joining a room. Opaque: the application hands it to a factory or another builder.
class TavrinJoinRoomOptions {
public:
    virtual ~TavrinJoinRoomOptions() = default;
};

}  // namespace facade
}  // namespace tavrin
