#pragma once

#include "Common/Logging/Logger.h"

#include <memory>

namespace tavrin {
namespace logging {

// The process-wide logger "Assert", through which failed checks write.
class LoggerSingleton {
public:
    static std::shared_ptr<Logger> singletonLogger_;
};

}  // namespace logging
}  // namespace tavrin
