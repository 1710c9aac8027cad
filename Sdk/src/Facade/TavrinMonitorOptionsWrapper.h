#pragma once

#include "Sdk/Facade/TavrinMonitorOptions.h"

#include "Sdk/Express/MonitorOptions.h"

#include <memory>

namespace tavrin {
namespace facade {

// Holds the core's options for the wrappers, factories and builders that read them.
class TavrinMonitorOptionsWrapper final : public TavrinMonitorOptions {
public:
    // Throws TavrinException "monitorOptions cannot be null" for an empty pointer.
    explicit TavrinMonitorOptionsWrapper(const std::shared_ptr<const express::MonitorOptions>& monitorOptions);

    const std::shared_ptr<const express::MonitorOptions>& monitorOptions() const { return wrappedMonitorOptions_; }

private:
    const std::shared_ptr<const express::MonitorOptions> wrappedMonitorOptions_;
};

}  // namespace facade
}  // namespace tavrin
