#pragma once

namespace tavrin {
namespace facade {

// Options of a Room Express object. Opaque: the application hands it to a factory or another builder.
class TavrinRoomExpressOptions {
public:
    virtual ~TavrinRoomExpressOptions() = default;
};

}  // namespace facade
}  // namespace tavrin
