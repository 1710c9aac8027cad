#pragma once

#include "Common/System/IPrintable.h"

#include <ostream>
#include <string>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace authentication {

// The application's id and secret for requests made straight to the platform's admin API. The secret is
// never printed.
class AdminCredentials : public system::IPrintable {
public:
    AdminCredentials(std::string applicationId, std::string secret)
        : applicationId_(std::move(applicationId)), secret_(std::move(secret)) {}

    const std::string& GetApplicationId() const { return applicationId_; }
    const std::string& GetSecret() const { return secret_; }

    void Print(std::ostream* stream) const override;

private:
    std::string applicationId_;
    std::string secret_;
};

}  // namespace authentication
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
