#pragma once

#include <ostream>
#include <string>
#include <utility>

namespace tavrin {
namespace webrtc {

// The tool name written into the descriptions this system generates.
class SdpToolName {
public:
    explicit SdpToolName(std::string name) : name_(std::move(name)) {}

    const std::string& GetName() const { return name_; }

private:
    std::string name_;
};

inline std::ostream& operator<<(std::ostream& stream, const SdpToolName& toolName) {
    return stream << "SdpToolName[Name=[" << toolName.GetName() << "]]";
}

}  // namespace webrtc
}  // namespace tavrin
