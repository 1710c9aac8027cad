/*
 * Reserves a process-wide index for custom per-stream storage during static initialization.
 */
#include "Common/Logging/LoggingVerbosityHelper.h"

#include <ios>

namespace tavrin {
namespace logging {

const int LoggingVerbosityHelper::kVerbosityOptionIndex = std::ios_base::xalloc();

}  // namespace logging
}  // namespace tavrin
