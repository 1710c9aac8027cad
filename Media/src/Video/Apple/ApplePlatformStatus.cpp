/*
 * Puts the failed call's text and the description of its status into one report, which is then
 * either thrown or only logged. Both ways share the same wording, so the two kinds of failure read
 * alike in the log.
 */
#include "Video/Apple/ApplePlatformStatus.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggerSingleton.h"
#include "Common/System/TavrinDebugAssert.h"
#include "Platform/Apple/PlatformStatus.h"

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace {

std::string Compose(int32_t status, const char* callText) {
    return std::string("Unable to execute [") + callText + "]. Error: " + ApplePlatformStatus::Describe(status);
}

}  // namespace

std::string ApplePlatformStatus::Describe(int32_t status) {
    return platform::apple::DescribeStatus(status);
}

void ApplePlatformStatus::Fail(int32_t status, const char* callText, const char* file, int line) {
    system::TavrinDebugAssert::FailCheck(Compose(status, callText), file, line, logging::LogLevel::Error);
}

void ApplePlatformStatus::Log(int32_t status, const char* callText, const char* file, int line) noexcept {
    // Composing the report allocates and can itself throw, so it belongs inside the try block. An
    // exception leaving this noexcept function would call std::terminate.
    try {
        TAVRIN_LOG_AT(logging::LoggerSingleton::singletonLogger_, logging::LogLevel::Error)
            << system::TavrinDebugAssert::ComposeText(Compose(status, callText),
                                                      system::TavrinDebugAssert::StripSourcePrefix(file), line);
    } catch (...) {
        // Logging never throws out of an unwinding path.
    }
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
