#pragma once

#include "Common/Http/ISslContext.h"
#include "Common/System/EnsureSingleLiveInstance.h"

#include <Poco/AutoPtr.h>
#include <Poco/Net/Context.h>

#include <string>

namespace tavrin {
namespace http {

// The process's TLS client context for HTTPS: TLS 1.2 or newer, the server's certificate verified against
// the system's trusted authorities (depth 9) and its name against the host connected to, a client-side
// session cache. At most one lives at a time; it is also installed as the HTTP library's default client context.
class PocoSslContext final : public ISslContext, private system::EnsureSingleLiveInstance<PocoSslContext> {
public:
    static constexpr int kVerificationDepth = 9;
    static constexpr const char* kCipherList = "ALL:!ADH:!LOW:!EXP:!MD5:@STRENGTH";

    PocoSslContext();
    // Trusts the authorities of this PEM file (or hashed directory) as well as the system's; for tests.
    explicit PocoSslContext(const std::string& additionalTrustedAuthorities);
    ~PocoSslContext() override;

    const Poco::AutoPtr<Poco::Net::Context>& GetContext() const { return context_; }

private:
    Poco::AutoPtr<Poco::Net::Context> context_;
};

}  // namespace http
}  // namespace tavrin
