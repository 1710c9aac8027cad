#pragma once

#include "Common/Logging/Logger.h"

#include <memory>

namespace tavrin {
namespace facade {

// The public interface's logger "ApiObjC", through which its argument checks and warnings log.
class TavrinLogger {
public:
    TavrinLogger() = delete;

    // Made once for the process, usable from any thread.
    static const std::shared_ptr<logging::Logger>& getLogger();
};

}  // namespace facade
}  // namespace tavrin
