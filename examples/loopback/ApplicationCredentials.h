#pragma once

#include <string>

namespace tavrin {
namespace examples {

// The application id and secret a backend keeps for its run, read from a file of "applicationId=<id>" and
// "secret=<secret>" lines. The secret is never printed.
struct ApplicationCredentials {
    std::string applicationId;
    std::string secret;

    // False, with the reason in *error, when the file cannot be read or lacks either value.
    static bool TryRead(const std::string& path, ApplicationCredentials* credentials, std::string* error);
};

}  // namespace examples
}  // namespace tavrin
