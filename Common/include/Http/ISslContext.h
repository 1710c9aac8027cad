#pragma once

namespace tavrin {
namespace http {

// The process's TLS client context, held without knowing the HTTP library behind it.
class ISslContext {
public:
    virtual ~ISslContext() = default;
};

}  // namespace http
}  // namespace tavrin
