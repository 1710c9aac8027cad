#pragma once

#include "Common/Http/IRequest.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>

namespace tavrin {
namespace http {

using HttpHeaders = std::unordered_map<std::string, std::string>;

// Reads the body of a 200 response, already decoded; contentLength is set only when the response declares one.
using ReadResponseCallback = std::function<void(const std::shared_ptr<IRequest>&, std::istream& body, int status,
                                                const boost::optional<uint64_t>& contentLength,
                                                const HttpHeaders& headers, const std::string& uri)>;
// Started (every attempt), completed (status 200) and aborted.
using RequestCallback = std::function<void(const std::shared_ptr<IRequest>&)>;
// Returns true to try again, after *retryDelay when set to a non-zero value, at once otherwise.
using FailedCallback = std::function<bool(const std::shared_ptr<IRequest>&, int status, const HttpHeaders& headers,
                                          const std::string& message, std::chrono::microseconds* retryDelay)>;
// Writes the request body; called again for every attempt.
using WriteBodyCallback = std::function<void(const std::shared_ptr<IRequest>&, std::ostream& body)>;

// The six callbacks every request carries; each may be empty.
struct RequestCallbacks {
    ReadResponseCallback readResponse;
    RequestCallback started;
    RequestCallback completed;
    FailedCallback failed;
    RequestCallback aborted;
    WriteBodyCallback writeBody;
};

}  // namespace http
}  // namespace tavrin
