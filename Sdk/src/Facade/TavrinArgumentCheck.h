#pragma once

#include "Common/Logging/LogLevel.h"

#include <exception>
#include <memory>

namespace tavrin {
namespace facade {

// The checks of the public interface's classes.
//
// An argument check logs "<class>::<method>: <argument> is null" through the "ApiObjC" logger; a
// refused argument then throws TavrinInvalidArgumentException with the reason "<argument> is null".
// An initialiser check logs "<file>:<line>: <what> cannot be null" through the "Assert" logger,
// flushes the logs and throws TavrinException.
class TavrinArgumentCheck {
public:
    TavrinArgumentCheck() = delete;

    // A required argument is missing and the call cannot go on: logs and throws.
    [[noreturn]] static void RefuseNull(const char* className, const char* method, const char* argument,
                                        logging::LogLevel level);
    // A required argument is missing and the caller answers by itself (status 400): logs only.
    static void ReportNull(const char* className, const char* method, const char* argument, logging::LogLevel level);

    // A core value a callback cannot convert: logs "<class>::<method>: Skipping a callback that cannot be
    // converted: <failure>" at Error, so that the callback is skipped instead of throwing into the core's thread.
    static void ReportSkippedCallback(const char* className, const char* method, const std::exception& failure);

    // The initialiser check's failure, with the file and line of the check.
    [[noreturn]] static void FailNullCore(const char* what, const char* file, int line, logging::LogLevel level);

    // Refuses an empty pointer or function at Error: TavrinArgumentCheck::RequireNotNull(callback, ...).
    template <typename Argument>
    static void RequireNotNull(const Argument& argument, const char* className, const char* method, const char* name) {
        if (!argument) {
            RefuseNull(className, method, name, logging::LogLevel::Error);
        }
    }

    // The interface's own wrapper behind a public object: an absent object, or one of another class,
    // is refused at the level given. TavrinArgumentCheck::RequireWrapper<TavrinPublishOptionsWrapper>(...).
    template <typename Wrapper, typename Public>
    static const Wrapper& RequireWrapper(const std::shared_ptr<Public>& argument, const char* className,
                                         const char* method, const char* name, logging::LogLevel level) {
        const auto* wrapper = dynamic_cast<const Wrapper*>(argument.get());
        if (wrapper == nullptr) {
            RefuseNull(className, method, name, level);
        }
        return *wrapper;
    }
};

}  // namespace facade
}  // namespace tavrin

// The initialiser check: an empty core pointer fails with "<what> cannot be null" at the given level.
#define TAVRIN_FACADE_CHECK_NOT_NULL(pointer, what, level)                                           \
    do {                                                                                             \
        if (!(pointer)) {                                                                            \
            ::tavrin::facade::TavrinArgumentCheck::FailNullCore((what), __FILE__, __LINE__,          \
                                                                ::tavrin::logging::LogLevel::level); \
        }                                                                                            \
    } while (false)
