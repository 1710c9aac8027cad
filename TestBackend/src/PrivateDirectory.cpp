#include "PrivateDirectory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace tavrin {
namespace testbackend {

PrivateDirectory::PrivateDirectory(const std::string& prefix) {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the directory with mode 0700.
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("Cannot make a private directory [" + pattern + "]: " + std::strerror(errno));
    }
    path_ = buffer.data();
}

PrivateDirectory::~PrivateDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string PrivateDirectory::WriteFile(const std::string& name, const std::string& contents) const {
    const std::string path = path_ + "/" + name;
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        throw std::runtime_error("Cannot write [" + path + "]: " + std::strerror(errno));
    }
    size_t written = 0;
    while (written < contents.size()) {
        const ssize_t count = ::write(descriptor, contents.data() + written, contents.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            const std::string reason = std::strerror(errno);
            ::close(descriptor);
            throw std::runtime_error("Cannot write [" + path + "]: " + reason);
        }
        written += static_cast<size_t>(count);
    }
    ::close(descriptor);
    return path;
}

}  // namespace testbackend
}  // namespace tavrin
