#include "Api/Express/KovraExpressHelper.h"

#include "Api/Express/KovraExpressOptions.h"
#include "DigestToken/DigestTokenDecoder.h"
#include "DigestToken/ParsedToken.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"

#include <exception>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

system::Uri KovraExpressHelper::DetermineKovraUri(const system::Uri& defaultUri,
                                                  const boost::optional<system::Uri>& configuredUri,
                                                  const boost::optional<std::string>& authenticationToken,
                                                  const digesttoken::DigestTokenDecoder& decoder,
                                                  const std::shared_ptr<logging::Logger>& logger) {
    boost::optional<system::Uri> tokenUri;
    if (authenticationToken) {
        try {
            const auto decoded = decoder.Decode(*authenticationToken);
            if (decoded.result == digesttoken::DigestTokenDecodeResult::kDecoded) {
                tokenUri = digesttoken::ParsedToken::FromDigestTokenDecodeResult(decoded).uri;
            }
        } catch (const std::exception&) {
            // A digest prefix over a body that does not decode: the token names no URI.
        }
    }
    if (tokenUri) {
        if (configuredUri && configuredUri->GetText() != tokenUri->GetText()) {
            TAVRIN_LOG(logger, Warn) << "Provided Kovra URI [" << configuredUri->GetText()
                                     << "] does not match Kovra URI from authentication token [" << tokenUri->GetText()
                                     << "]";
        }
        return *tokenUri;
    }
    return configuredUri ? *configuredUri : defaultUri;
}

void KovraExpressHelper::Fail(const KovraExpressOptions& options, const std::string& message) {
    if (options.OnUnrecoverableError) {
        (*options.OnUnrecoverableError)(tavrin::common::RequestStatus::kFailed, message);
        return;
    }
    TAVRIN_FAIL(message);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
