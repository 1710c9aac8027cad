#pragma once

#include <string>

namespace tavrin {
namespace protocol {
namespace stun {

class IStunPasswordManager {
public:
    virtual ~IStunPasswordManager() = default;

    // False with *password untouched when the user name is unknown.
    virtual bool TryGetPassword(const std::string& userName, std::string* password) const = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
