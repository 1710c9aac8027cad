#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The ICE user name fragment and password of a media section, as a description gives them.
struct IceCredentials {
    // The credentials were found.
    bool isSet = false;
    std::string username;
    std::string password;
    // STUN is switched off for the section (attribute x-disable-stun).
    bool disabled = false;

    // The four fields in order; texts byte by byte, a proper prefix first.
    bool operator<(const IceCredentials& other) const;
    bool operator==(const IceCredentials& other) const;
    bool operator!=(const IceCredentials& other) const { return !(*this == other); }
};

std::size_t hash_value(const IceCredentials& credentials);

// "IceCredentials[username=u, password=***, disabled=false]": the password is never written.
std::ostream& operator<<(std::ostream& stream, const IceCredentials& credentials);

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
