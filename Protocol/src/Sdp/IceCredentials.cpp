/*
 * Gives ICE credentials an order, equality, a hash and a printable form. The first three cover the
 * same four fields, so a new field belongs in all of them, or equal values could hash differently.
 */
#include "Protocol/Sdp/IceCredentials.h"

#include <boost/container_hash/hash.hpp>

#include <tuple>

namespace tavrin {
namespace protocol {
namespace sdp {

bool IceCredentials::operator<(const IceCredentials& other) const {
    // isSet is compared first and false sorts before true, so unset credentials precede set ones.
    return std::tie(isSet, username, password, disabled) <
           std::tie(other.isSet, other.username, other.password, other.disabled);
}

bool IceCredentials::operator==(const IceCredentials& other) const {
    return isSet == other.isSet && username == other.username && password == other.password &&
           disabled == other.disabled;
}

std::size_t hash_value(const IceCredentials& credentials) {
    std::size_t seed = 0;
    boost::hash_combine(seed, credentials.isSet);
    boost::hash_combine(seed, boost::hash_range(credentials.username.begin(), credentials.username.end()));
    boost::hash_combine(seed, boost::hash_range(credentials.password.begin(), credentials.password.end()));
    boost::hash_combine(seed, credentials.disabled);
    return seed;
}

std::ostream& operator<<(std::ostream& stream, const IceCredentials& credentials) {
    // The password is masked to keep it out of logs; isSet is not printed.
    return stream << "IceCredentials[username=" << credentials.username
                  << ", password=***, disabled=" << (credentials.disabled ? "true" : "false") << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
