#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tavrin {
namespace test {

// The shared interoperability corpus (real packets and descriptions from other stacks). Tests in
// folders named Interop are registered only when the build is given its path; a path given but
// missing fails the test rather than letting it pass without its data.
inline std::filesystem::path InteropCorpus(const std::string& subfolder = "") {
    const char* root = std::getenv("TAVRIN_INTEROP_CORPUS");
    if (root == nullptr || *root == '\0') {
        ADD_FAILURE() << "TAVRIN_INTEROP_CORPUS is not set";
        return {};
    }
    const auto path = std::filesystem::path(root) / subfolder;
    if (!std::filesystem::is_directory(path)) {
        ADD_FAILURE() << "The interoperability corpus folder " << path << " does not exist";
    }
    return path;
}

}  // namespace test
}  // namespace tavrin
