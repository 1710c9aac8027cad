#pragma once

#include "Common/System/IPrintable.h"
#include "Common/System/Uri.h"

#include <ostream>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Stands for a stream that a member publishes only under some condition and has not published yet:
// "placeholderstream://<marker>/<identifier>". Only ever written; no stream URI parses from it.
class ConditionalPublisherPlaceholderStreamUri : public system::IPrintable {
public:
    static constexpr const char* kHostMarker = "conditional-publisher";

    explicit ConditionalPublisherPlaceholderStreamUri(std::string identifier) : identifier_(std::move(identifier)) {}

    system::Uri ToUri() const;
    void Print(std::ostream* stream) const override;

private:
    std::string identifier_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
