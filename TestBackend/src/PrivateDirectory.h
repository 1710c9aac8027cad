#pragma once

#include <string>

namespace tavrin {
namespace testbackend {

// A fresh directory only its owner may enter (0700) under the system's temporary directory; its files
// are written readable by the owner only. Removed with its contents at destruction.
class PrivateDirectory {
public:
    // Throws std::runtime_error when the directory cannot be made.
    explicit PrivateDirectory(const std::string& prefix);
    ~PrivateDirectory();
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    const std::string& GetPath() const { return path_; }
    // Writes (or replaces) a file of mode 0600 and returns its path; throws std::runtime_error on failure.
    std::string WriteFile(const std::string& name, const std::string& contents) const;

private:
    std::string path_;
};

}  // namespace testbackend
}  // namespace tavrin
