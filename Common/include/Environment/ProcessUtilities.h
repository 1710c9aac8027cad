#pragma once

#include <string>

namespace tavrin {
namespace environment {

// Starting external programs: not supported by this SDK's platforms, so both fail the check.
class ProcessUtilities {
public:
    [[noreturn]] static bool CheckIfCommandExist(const std::string& command);
    [[noreturn]] int LaunchProcess(const std::string& commandLine) const;
};

}  // namespace environment
}  // namespace tavrin
