#pragma once

#include "Common/System/Uri.h"

#include <boost/optional.hpp>

#include <memory>
#include <string>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace sdk {
namespace digesttoken {
class DigestTokenDecoder;
}  // namespace digesttoken
namespace api {
namespace express {

class KovraExpressOptions;

class KovraExpressHelper {
public:
    // The URI a digest token carries wins over the configured one (with a warning when they differ), which
    // wins over the default. A token that is no digest token, does not decode or carries no URI is passed by.
    static system::Uri DetermineKovraUri(const system::Uri& defaultUri,
                                         const boost::optional<system::Uri>& configuredUri,
                                         const boost::optional<std::string>& authenticationToken,
                                         const digesttoken::DigestTokenDecoder& decoder,
                                         const std::shared_ptr<logging::Logger>& logger);

    // Hands the failure to the options' unrecoverable-error callback with status 500 on this thread, or,
    // without one, throws TavrinException.
    static void Fail(const KovraExpressOptions& options, const std::string& message);
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
