#pragma once

namespace tavrin {
namespace facade {

// Options of a publication of a remote stream. Opaque: the application hands it to a factory or another builder.
class TavrinPublishRemoteOptions {
public:
    virtual ~TavrinPublishRemoteOptions() = default;
};

}  // namespace facade
}  // namespace tavrin
