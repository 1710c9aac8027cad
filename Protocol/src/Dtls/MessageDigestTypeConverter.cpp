/*
 * Maps a fingerprint's hash name to a digest type by a linear search through a small table, so
 * supporting another name takes one more row.
 */
#include "Dtls/MessageDigestTypeConverter.h"

#include <boost/algorithm/string/predicate.hpp>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace {

struct Token {
    const char* text;
    tavrin::crypto::MessageDigestType type;
};

constexpr Token kTokens[] = {
    {"md5", tavrin::crypto::MessageDigestType::md5},        {"sha-1", tavrin::crypto::MessageDigestType::sha1},
    {"sha-224", tavrin::crypto::MessageDigestType::sha224}, {"sha-256", tavrin::crypto::MessageDigestType::sha256},
    {"sha-384", tavrin::crypto::MessageDigestType::sha384}, {"sha-512", tavrin::crypto::MessageDigestType::sha512},
};

}  // namespace

tavrin::crypto::MessageDigestType MessageDigestTypeConverter::HashFunctionToMessageDigestType(
    const std::string& hashFunction) {
    for (const Token& token : kTokens) {
        // The whole name has to match: "SHA-256" finds sha256, while "sha256" without the hyphen
        // falls through to unknown.
        if (boost::algorithm::iequals(hashFunction, token.text)) {
            return token.type;
        }
    }
    return tavrin::crypto::MessageDigestType::unknown;
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
