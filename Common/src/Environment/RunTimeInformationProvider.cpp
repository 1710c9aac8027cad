/*
 * Looks up the program's own file name once and hands it out with or without its extension,
 * falling back to a constant when the lookup fails.
 */
#include "Common/Environment/RunTimeInformationProvider.h"

#include <boost/dll/runtime_symbol_info.hpp>
#include <boost/filesystem/path.hpp>

namespace tavrin {
namespace environment {

namespace {

std::string FindNameOfExecutable() {
    boost::system::error_code error;
    const auto location = boost::dll::program_location(error);
    if (error || location.empty()) {
        return RunTimeInformationProvider::kUnknownExecutable;
    }
    return location.filename().string();
}

}  // namespace

std::string RunTimeInformationProvider::GetNameOfExecutable(bool withExtension) {
    static const std::string name = FindNameOfExecutable();
    if (withExtension || name == kUnknownExecutable) {
        return name;
    }
    // Only the last extension goes: "tool.v2.exe" becomes "tool.v2".
    return boost::filesystem::path(name).stem().string();
}

}  // namespace environment
}  // namespace tavrin
