#pragma once

#include "Common/Http/MethodType.h"

#include <string>

namespace tavrin {
namespace http {

// What one hop of a request is sent to and how.
struct HttpRequestTarget {
    std::string uri;
    MethodType method = MethodType::GET;
    // False once a redirection left the origin of the first request: the caller's headers, which may
    // carry credentials, stay with that origin.
    bool sendsCallerHeaders = true;
};

}  // namespace http
}  // namespace tavrin
