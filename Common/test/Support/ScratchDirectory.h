#pragma once

#include <string>

namespace tavrin {
namespace test {

// A fresh directory under the system's temporary directory, removed with its contents at destruction.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const std::string& prefix = "tavrin");
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& GetPath() const { return path_; }
    // path/name
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file below the directory and returns its path.
    std::string WriteFile(const std::string& name, const std::string& contents) const;
    std::string ReadFile(const std::string& name) const;

private:
    std::string path_;
};

}  // namespace test
}  // namespace tavrin
