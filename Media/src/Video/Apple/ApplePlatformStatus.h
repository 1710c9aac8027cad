#pragma once

#include <cstdint>
#include <string>

namespace tavrin {
namespace media {
namespace video {
namespace apple {

// Reports of a platform call that returned a non-zero status: "Unable to execute [<call>]. Error:
// <the status's description>", cut to 1023 characters.
class ApplePlatformStatus final {
public:
    static std::string Describe(int32_t status);
    // Logs the report at Error with file and line, flushes the log and throws TavrinException.
    [[noreturn]] static void Fail(int32_t status, const char* callText, const char* file, int line);
    // Only logs it, for paths that must not throw, such as an unlock while unwinding.
    static void Log(int32_t status, const char* callText, const char* file, int line) noexcept;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin

// Throws the platform status failure for call text when status is not 0.
#define TAVRIN_CHECK_PLATFORM_STATUS(status, callText)                                                            \
    do {                                                                                                          \
        const int32_t tavrinPlatformStatus_ = (status);                                                           \
        if (tavrinPlatformStatus_ != 0) {                                                                         \
            ::tavrin::media::video::apple::ApplePlatformStatus::Fail(tavrinPlatformStatus_, (callText), __FILE__, \
                                                                     __LINE__);                                   \
        }                                                                                                         \
    } while (false)
