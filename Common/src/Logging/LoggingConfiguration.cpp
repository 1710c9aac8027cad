/*
 * Sets the template for temporary log file names, creating a file collection with the widest
 * limits first if none exists.
 */
#include "Common/Logging/LoggingConfiguration.h"

#include "Common/Logging/LoggingUtilities.h"

#include <limits>

namespace tavrin {
namespace logging {

void LoggingConfiguration::SetTemporaryLogFileTemplate(const std::string& pattern) {
    if (!fileCollection) {
        fileCollection = FileCollection{std::numeric_limits<uint64_t>::max(), 0, std::numeric_limits<uint64_t>::max(),
                                        LoggingUtilities::ProcessRunTimeInformationWildcards("current-%e.log")};
    }
    // An empty pattern is stored as an empty template, not replaced by the default.
    fileCollection->temporaryLogFileTemplate =
        pattern.empty() ? std::string() : LoggingUtilities::ProcessRunTimeInformationWildcards(pattern);
}

}  // namespace logging
}  // namespace tavrin
