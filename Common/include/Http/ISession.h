#pragma once

#include <string>

namespace tavrin {
namespace http {

// Connections to one origin (scheme, host and port).
class ISession {
public:
    virtual ~ISession() = default;

    // Interrupts the session's connections and aborts the requests on it; the session stays aborted.
    virtual void Abort() = 0;
    virtual bool IsAborted() const = 0;
    // True when the URI has the session's scheme, host and effective port.
    virtual bool IsValidForUri(const std::string& uri) const = 0;
};

}  // namespace http
}  // namespace tavrin
