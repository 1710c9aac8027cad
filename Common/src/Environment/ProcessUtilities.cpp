#include "Common/Environment/ProcessUtilities.h"

#include "Common/System/Checks.h"

#include <stdexcept>

namespace tavrin {
namespace environment {

namespace {

[[noreturn]] void FailUnsupported() {
    TAVRIN_FAIL("Attempting to spawn a process on a platform without support for it");
    throw std::logic_error("unreachable");
}

}  // namespace

bool ProcessUtilities::CheckIfCommandExist(const std::string&) {
    FailUnsupported();
}

int ProcessUtilities::LaunchProcess(const std::string&) const {
    FailUnsupported();
}

}  // namespace environment
}  // namespace tavrin
