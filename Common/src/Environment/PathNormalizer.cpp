#include "Common/Environment/PathNormalizer.h"

#include <boost/filesystem/path.hpp>

namespace tavrin {
namespace environment {

std::string PathNormalizer::GenerateFullFilePath(const std::string& directory, const std::string& fileName) {
    boost::filesystem::path path(directory);
    path /= fileName;
    return path.string();
}

}  // namespace environment
}  // namespace tavrin
