/*
 * Creates a uniquely named directory in the constructor, reads and writes files below it, and
 * deletes the whole tree in the destructor.
 */
#include "CommonTest/ScratchDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tavrin {
namespace test {

ScratchDirectory::ScratchDirectory(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the name it chose over the six X characters, so it needs a writable,
    // null-terminated copy of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    path_ = buffer.data();
}

ScratchDirectory::~ScratchDirectory() {
    // With the error_code overload a failed removal is not thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::WriteFile(const std::string& name, const std::string& contents) const {
    const std::string path = File(name);
    // A name may contain directories: for "a/b.txt" this creates "a" first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream stream(path, std::ios::binary);
    stream << contents;
    if (!stream) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

// A file that cannot be opened reads as an empty string.
std::string ScratchDirectory::ReadFile(const std::string& name) const {
    std::ifstream stream(File(name), std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

}  // namespace test
}  // namespace tavrin
