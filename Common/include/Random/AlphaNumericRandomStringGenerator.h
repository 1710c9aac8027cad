#pragma once

#include <cstddef>
#include <string>

namespace tavrin {
namespace random {

// Random texts over 0-9, A-Z and a-z for ICE user name fragments and passwords, which must be
// unpredictable to anyone on the path: drawn from the TLS library's cryptographic generator, each
// character uniform (bytes past the largest multiple of 62 are drawn again). Safe on any thread.
class AlphaNumericRandomStringGenerator {
public:
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static constexpr size_t kAlphabetSize = sizeof(kAlphabet) - 1;

    // Throws TavrinException when the generator fails.
    std::string Generate(size_t length) const;
};

}  // namespace random
}  // namespace tavrin
