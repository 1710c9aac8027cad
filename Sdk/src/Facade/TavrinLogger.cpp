#include "Sdk/Facade/TavrinLogger.h"

#include <boost/none.hpp>

namespace tavrin {
namespace facade {

namespace {

// Made when the library loads, so that no first use races another.
[[maybe_unused]] const std::shared_ptr<logging::Logger>& kTavrinLoggerInstance = TavrinLogger::getLogger();

}  // namespace

const std::shared_ptr<logging::Logger>& TavrinLogger::getLogger() {
    static const std::shared_ptr<logging::Logger> logger =
        std::make_shared<logging::Logger>("ApiObjC", boost::none, false);
    return logger;
}

}  // namespace facade
}  // namespace tavrin
