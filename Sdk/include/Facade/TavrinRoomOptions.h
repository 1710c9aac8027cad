#pragma once

namespace tavrin {
namespace facade {

// Options of a room to create. Opaque: the application hands it to a factory or another builder.
class TavrinRoomOptions {
public:
    virtual ~TavrinRoomOptions() = default;
};

}  // namespace facade
}  // namespace tavrin
