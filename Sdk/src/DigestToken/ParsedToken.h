#pragma once

#include "DigestToken/DigestTokenDecoder.h"
#include "DigestToken/ParsedTokenRequiredTag.h"

#include "Common/System/IPrintable.h"
#include "Common/System/Uri.h"

#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/optional.hpp>

namespace tavrin {
namespace sdk {
namespace digesttoken {

// The claims of a decoded digest token as typed fields. A claim of another JSON type than expected is
// left out without an error.
class ParsedToken : public system::IPrintable {
public:
    // The result must be kDecoded (a failed check otherwise).
    static ParsedToken FromDigestTokenDecodeResult(const DigestTokenDecoder::DecodeResult& result);

    ParsedToken(const ParsedToken& other);
    ParsedToken(ParsedToken&& other) noexcept = default;

    // "ParsedToken[applicationId=..,type=..,...]": the present fields, the claims as JSON on a verbose
    // stream only; never the URI.
    void Print(std::ostream* stream) const override;

    std::string applicationId;
    boost::optional<std::string> type;
    boost::optional<std::string> sessionId;
    boost::optional<ParsedTokenRequiredTag> requiredTag;
    boost::optional<std::vector<std::string>> capabilities;
    boost::optional<std::vector<std::string>> applyTags;
    boost::optional<boost::posix_time::ptime> expires;
    boost::optional<system::Uri> uri;
    rapidjson::Document claims;

private:
    ParsedToken() = default;
};

}  // namespace digesttoken
}  // namespace sdk
}  // namespace tavrin
