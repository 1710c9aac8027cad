#pragma once

#include "Common/Http/HttpSessionBuilder.h"

#include <memory>

namespace tavrin {
namespace http {

// Hands out session builders preset with the process's TLS context and future factory.
class HttpSessionBuilderFactory {
public:
    HttpSessionBuilderFactory(const std::shared_ptr<const ISslContext>& sslContext,
                              const std::shared_ptr<const threading::FutureFactory>& futureFactory);

    std::shared_ptr<HttpSessionBuilder> CreateHttpSessionBuilder() const;

private:
    const std::shared_ptr<const ISslContext> sslContext_;
    const std::shared_ptr<const threading::FutureFactory> futureFactory_;
};

}  // namespace http
}  // namespace tavrin
