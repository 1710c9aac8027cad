#pragma once

namespace tavrin {
namespace facade {

// Options of a channel to create. Opaque: the application hands it to a factory or another builder.
class TavrinChannelOptions {
public:
    virtual ~TavrinChannelOptions() = default;
};

}  // namespace facade
}  // namespace tavrin
