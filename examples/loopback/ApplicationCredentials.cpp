/*
 * Reads key=value lines into a local object and hands it over only when both values are present,
 * so a failed read leaves the caller's credentials untouched. Unknown keys and lines without an
 * equals sign are skipped.
 */
#include "ApplicationCredentials.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace tavrin {
namespace examples {

bool ApplicationCredentials::TryRead(const std::string& path, ApplicationCredentials* credentials, std::string* error) {
    std::ifstream file(path);
    if (!file) {
        *error = "cannot read [" + path + "]: " + std::strerror(errno);
        return false;
    }
    ApplicationCredentials read;
    std::string line;
    while (std::getline(file, line)) {
        // Only the first equals sign splits: "applicationId=a=b" gives "a=b". Nothing is trimmed,
        // and a repeated key overwrites the earlier value.
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "applicationId") {
            read.applicationId = value;
        } else if (key == "secret") {
            read.secret = value;
        }
    }
    if (read.applicationId.empty() || read.secret.empty()) {
        *error = "[" + path + "] holds no application id or no secret";
        return false;
    }
    *credentials = std::move(read);
    return true;
}

}  // namespace examples
}  // namespace tavrin
