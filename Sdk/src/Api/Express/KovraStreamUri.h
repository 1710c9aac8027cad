#pragma once

#include "Api/Express/KovraStreamUriParameter.h"

#include "Common/System/IPrintable.h"
#include "Common/System/Uri.h"

#include <boost/optional.hpp>

#include <map>
#include <ostream>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// A stream URI: "kovra://<host>/<stream id>?<key>=<value>&...". A plain value.
//
// The written form percent-encodes every character of the stream id and the values that is not
// unreserved (RFC 3986 section 2.3), since stream tokens are Base64 and carry "+", "/" and "=", and
// writes the parameters in ascending key order: a written URI parses back to the same value, and two
// equal values write the same text.
class KovraStreamUri : public system::IPrintable {
public:
    using Parameters = std::map<KovraStreamUriParameter, std::string>;

    static constexpr const char* kScheme = "kovra";
    static constexpr const char* kHost = "stream";

    KovraStreamUri(std::string streamId, Parameters parameters)
        : parameters_(std::move(parameters)), streamId(std::move(streamId)) {}

    // Nothing for a text of another scheme or one that is not a URI; unknown keys are dropped with a warning.
    // A "+" in a value stays a "+".
    static boost::optional<KovraStreamUri> TryParse(const std::string& text);

    // The query key of a parameter ("streamToken", ...); "Unknown" for a value outside the enumeration.
    static const char* GetKey(const KovraStreamUriParameter& parameter);

    system::Uri ToUri() const;
    boost::optional<std::string> TryGetParameter(const KovraStreamUriParameter& parameter) const;
    bool operator==(const KovraStreamUri& other) const;
    bool operator!=(const KovraStreamUri& other) const { return !(*this == other); }

    // The written form with every stream token as "***".
    void Print(std::ostream* stream) const override;

private:
    std::string Write(bool maskTokens) const;

    Parameters parameters_;

public:
    std::string streamId;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
