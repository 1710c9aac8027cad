#pragma once

namespace tavrin {
namespace facade {

// Options of a Channel Express object. Opaque: the application hands it to a factory.
class TavrinChannelExpressOptions {
public:
    virtual ~TavrinChannelExpressOptions() = default;
};

}  // namespace facade
}  // namespace tavrin
