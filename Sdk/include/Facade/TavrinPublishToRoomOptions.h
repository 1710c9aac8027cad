#pragma once

namespace tavrin {
namespace facade {

// Options of publishing into a room. Opaque: the application hands it to a factory or another builder.
class TavrinPublishToRoomOptions {
public:
    virtual ~TavrinPublishToRoomOptions() = default;
};

}  // namespace facade
}  // namespace tavrin
