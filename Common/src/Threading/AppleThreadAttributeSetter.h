#pragma once

#include "Common/Threading/INativeThreadAttributeSetter.h"

#include <cstddef>
#include <string>

namespace tavrin {
namespace threading {

// Names the calling thread for the kernel. Linux keeps at most 15 characters of a thread's name:
// longer names are cut to their first 14 characters followed by "~". The full name stays on the
// Thread object and in every log line.
class AppleThreadAttributeSetter : public INativeThreadAttributeSetter {
public:
    static constexpr size_t kMaximumPlatformNameLength = 15;
    static constexpr char kCutMarker = '~';

    void Initialize(const std::thread& thread) override;
    void SetThreadName(const std::string& name) override;
    void SetThreadNameOnCallingThread(const std::string& name) override;

    // The name as the kernel gets it.
    static std::string CutToPlatformLimit(const std::string& name);
};

}  // namespace threading
}  // namespace tavrin
