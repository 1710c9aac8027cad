#include "Dtls/MessageDigestTypeConverter.h"

#include <boost/algorithm/string/predicate.hpp>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace {

struct Token {
    const char* text;
    crypto::MessageDigestType type;
};

constexpr Token kTokens[] = {
    {"md5", crypto::MessageDigestType::md5},        {"sha-1", crypto::MessageDigestType::sha1},
    {"sha-224", crypto::MessageDigestType::sha224}, {"sha-256", crypto::MessageDigestType::sha256},
    {"sha-384", crypto::MessageDigestType::sha384}, {"sha-512", crypto::MessageDigestType::sha512},
};

}  // namespace

crypto::MessageDigestType MessageDigestTypeConverter::HashFunctionToMessageDigestType(const std::string& hashFunction) {
    for (const Token& token : kTokens) {
        if (boost::algorithm::iequals(hashFunction, token.text)) {
            return token.type;
        }
    }
    return crypto::MessageDigestType::unknown;
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
