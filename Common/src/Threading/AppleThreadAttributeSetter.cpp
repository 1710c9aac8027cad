/*
 * Only SetThreadNameOnCallingThread has an effect here; the other two overrides are empty, so a
 * thread gets its platform name by making the call itself.
 */
#include "Threading/AppleThreadAttributeSetter.h"

#include "Common/System/Checks.h"

#include <pthread.h>

namespace tavrin {
namespace threading {

void AppleThreadAttributeSetter::Initialize(const std::thread& /*thread*/) {}

void AppleThreadAttributeSetter::SetThreadName(const std::string& /*name*/) {}

void AppleThreadAttributeSetter::SetThreadNameOnCallingThread(const std::string& name) {
    const std::string platformName = CutToPlatformLimit(name);
    const int result = pthread_setname_np(pthread_self(), platformName.c_str());
    TAVRIN_DEBUG_ASSERT(result == 0, "Failed to set thread name on current thread to [" << name << "]");
}

std::string AppleThreadAttributeSetter::CutToPlatformLimit(const std::string& name) {
    if (name.size() <= kMaximumPlatformNameLength) {
        return name;
    }
    // Fourteen bytes and the marker make exactly 15: "ConcurrentDispatcher" becomes
    // "ConcurrentDisp~".
    return name.substr(0, kMaximumPlatformNameLength - 1) + kCutMarker;
}

}  // namespace threading
}  // namespace tavrin
