#pragma once

#include "Api/Kovra/ISdkContext.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace sdk {
namespace cli {
class SdkOptions;
}  // namespace cli

namespace api {
namespace kovra {

// Hands the session the process's one SDK context: the live one, or a new one when every user has let the
// last go.
class ISdkContextProvider {
public:
    virtual ~ISdkContextProvider() = default;

    // The options apply only when a context is created; a live context is returned as it is. sdkOptions,
    // when given, receives the parsed options. Any thread may call it; the exceptions of building the
    // context pass to the caller.
    virtual std::shared_ptr<ISdkContext> GetOrCreateSdkContext(const boost::optional<ISdkContext::Options>& options,
                                                               std::shared_ptr<const cli::SdkOptions>* sdkOptions) = 0;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
