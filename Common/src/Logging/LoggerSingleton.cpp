#include "Common/Logging/LoggerSingleton.h"

#include <boost/log/core/core.hpp>

namespace tavrin {
namespace logging {
namespace {

// Until a sink is registered the core writes nothing: without this, Boost.Log would print every
// record through its default console sink.
const bool coreQuietUntilConfigured = [] {
    boost::log::core::get()->set_logging_enabled(false);
    return true;
}();

}  // namespace

std::shared_ptr<Logger> LoggerSingleton::singletonLogger_ = std::make_shared<Logger>("Assert", boost::none, false);

}  // namespace logging
}  // namespace tavrin
