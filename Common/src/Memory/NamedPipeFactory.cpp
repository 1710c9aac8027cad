/*
 * Builds a path for a pipe under TMPDIR, or /tmp when that is unset, without creating anything
 * there.
 */
#include "Common/Memory/NamedPipeFactory.h"

#include <unistd.h>

#include <cstdlib>

#include <boost/filesystem.hpp>

namespace tavrin {
namespace memory {

std::string NamedPipeFactory::MakeUniquePipeFullName(const boost::optional<std::string>& name) {
    const char* folder = std::getenv("TMPDIR");
    std::string leaf = "TAVRIN_";
    if (name) {
        leaf += *name + "_";
    }
    // Each percent sign becomes a random hexadecimal digit, which tells apart names made by one
    // process.
    leaf += boost::filesystem::unique_path("%%%%_%%%%").string();
    leaf += "_" + std::to_string(getpid());
    return (boost::filesystem::path(folder != nullptr ? folder : "/tmp") / leaf).string();
}

}  // namespace memory
}  // namespace tavrin
