#pragma once

namespace tavrin {
namespace facade {

// Options of joining a channel. Opaque: the application hands it to a factory or another builder.
class TavrinJoinChannelOptions {
public:
    virtual ~TavrinJoinChannelOptions() = default;
};

}  // namespace facade
}  // namespace tavrin
