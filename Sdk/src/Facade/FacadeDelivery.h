#pragma once

#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Facade/TavrinLogger.h"
#include "Sdk/Facade/TavrinRequestStatus.h"
#include "Sdk/Facade/TavrinRequestStatusConverter.h"
#include "Sdk/Facade/TavrinString.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tavrin {
namespace facade {

// How the wrappers hand core results to the application's functions.
class FacadeDelivery {
public:
    // A new wrapper over the core object, or null for an empty pointer.
    template <typename Wrapper, typename Core>
    static std::shared_ptr<Wrapper> WrapOrNull(const std::shared_ptr<Core>& core) {
        return core ? std::make_shared<Wrapper>(core) : nullptr;
    }

    // The SDK's own object behind a public one; null for none, or for an object of another class.
    template <typename Mine, typename Public>
    static const Mine* Own(const std::shared_ptr<Public>& object) {
        return dynamic_cast<const Mine*>(object.get());
    }

    // A missing function without which the outcome cannot be reported, or a missing argument of a method
    // that has no function to answer through: "<prefix> <name> is null" at
    // Error, then the invalid-argument exception.
    [[noreturn]] static void RefuseNull(const char* prefix, const char* name) { RefuseNull(prefix, name, name); }
    // The same where the exception's reason names the argument otherwise than the log.
    [[noreturn]] static void RefuseNull(const char* prefix, const char* name, const char* reasonName);
    // A missing argument answered through the function with 400: "<prefix> <name> is null" at Warn.
    static void ReportNullArgument(const char* prefix, const char* name);

    // The core text `produce` returns, made straight in the public text (its bytes neither copied nor
    // moved), then checked there in one pass that finds where a NUL ends it and that the bytes before are
    // UTF-8.
    template <typename Produce>
    static TavrinString TakeUtf8(const Produce& produce) {
        TavrinString text(std::in_place, Produced<Produce>{produce});
        TavrinStringHelper::fromUtf8InPlace(&text);
        return text;
    }

    static TavrinRequestStatus Status(common::RequestStatus status) {
        return TavrinRequestStatusConverter::fromCppEnum(status);
    }
    static TavrinRequestStatus BadRequest() { return Status(common::RequestStatus::kBadRequest); }

    // Runs `convert`, which turns the core's arguments into the application's and returns the call to
    // make with them, then makes that call. The core calls back on its own threads: a conversion that
    // fails is logged at Error and that delivery is skipped, so nothing is thrown into the core.
    template <typename Convert>
    static void Deliver(const char* where, Convert&& convert) {
        std::optional<decltype(convert())> call;
        try {
            call.emplace(convert());
        } catch (const std::exception& error) {
            TAVRIN_LOG(TavrinLogger::getLogger(), Error)
                << where << ": skipping a delivery whose conversion failed [" << error.what() << "]";
            return;
        }
        (*call)();
    }

private:
    // A value direct-initialised from this is the one `produce` returns, made in the value's own storage.
    template <typename Produce>
    struct Produced {
        const Produce& produce;
        operator decltype(std::declval<const Produce&>()())() const { return produce(); }
    };
};

}  // namespace facade
}  // namespace tavrin
