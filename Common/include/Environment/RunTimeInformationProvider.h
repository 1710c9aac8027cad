#pragma once

#include <string>

namespace tavrin {
namespace environment {

class RunTimeInformationProvider {
public:
    static constexpr const char* kUnknownExecutable = "[UnknownExecutable]";

    // The running executable's file name, or its stem without the last extension; found once per
    // process ("[UnknownExecutable]" when the location cannot be found).
    static std::string GetNameOfExecutable(bool withExtension);
};

}  // namespace environment
}  // namespace tavrin
