#pragma once

namespace tavrin {
namespace facade {

// Options of a stream monitor. Opaque: the application hands it to a factory or another builder.
class TavrinMonitorOptions {
public:
    virtual ~TavrinMonitorOptions() = default;
};

}  // namespace facade
}  // namespace tavrin
