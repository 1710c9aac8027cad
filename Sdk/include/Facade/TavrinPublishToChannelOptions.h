#pragma once

namespace tavrin {
namespace facade {

// Options of publishing into a channel. Opaque: the application hands it to a Channel Express object.
class TavrinPublishToChannelOptions {
public:
    virtual ~TavrinPublishToChannelOptions() = default;
};

}  // namespace facade
}  // namespace tavrin
