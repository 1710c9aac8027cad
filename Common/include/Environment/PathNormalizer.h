#pragma once

#include <string>

namespace tavrin {
namespace environment {

class PathNormalizer {
public:
    // The directory joined with the file name by one separator; an empty file name leaves the
    // directory unchanged.
    static std::string GenerateFullFilePath(const std::string& directory, const std::string& fileName);
};

}  // namespace environment
}  // namespace tavrin
