#pragma once

namespace tavrin {
namespace facade {

// Options of a publication of local media. Opaque: the application hands it to a factory or another builder.
class TavrinPublishOptions {
public:
    virtual ~TavrinPublishOptions() = default;
};

}  // namespace facade
}  // namespace tavrin
