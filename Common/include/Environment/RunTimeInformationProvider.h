#pragma once

#include <chrono>
#include <string>

namespace tavrin {
namespace environment {

class RunTimeInformationProvider {
public:
    static constexpr const char* kUnknownExecutable = "[UnknownExecutable]";

    // The running executable's file name, or its stem without the last extension; found once per
    // process ("[UnknownExecutable]" when the location cannot be found).
    static std::string GetNameOfExecutable(bool withExtension);

    // The time since this provider was created, on the steady clock.
    std::chrono::microseconds GetRunTime() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - creationTime_);
    }

private:
    const std::chrono::steady_clock::time_point creationTime_ = std::chrono::steady_clock::now();
};

}  // namespace environment
}  // namespace tavrin
