#pragma once

#include "Api/SdkContext.h"

#include <boost/optional.hpp>

#include <memory>
#include <mutex>

namespace tavrin {
namespace sdk {
namespace cli {
class SdkOptions;
}  // namespace cli

namespace api {

// Hands out the process's one SDK context: the live one, or a new one when every user has let the last go.
class SdkContextProvider {
public:
    // The process-wide provider.
    static const std::shared_ptr<SdkContextProvider> instance_;

    // The options apply only when a context is created; a live context is returned as it is. No option strings
    // are parsed, so sdkOptions, when given, receives an empty pointer. Any thread may call it.
    std::shared_ptr<SdkContext> GetOrCreateContext(const boost::optional<SdkContext::Options>& options,
                                                   std::shared_ptr<const cli::SdkOptions>* sdkOptions);

private:
    std::mutex mutex_;
    std::weak_ptr<SdkContext> context_;
};

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
