#pragma once

#include <mutex>
#include <string>

#include <boost/uuid/random_generator.hpp>

namespace tavrin {
namespace random {

// Random (version 4) UUID texts from the system's entropy source; safe to share between threads.
class UuidGenerator {
public:
    UuidGenerator();

    // 36 characters: lower-case hexadecimal in groups of 8, 4, 4, 4 and 12 joined by "-".
    std::string GenerateRandomNumberAsString();

private:
    std::mutex mutex_;
    boost::uuids::random_generator generator_;
};

}  // namespace random
}  // namespace tavrin
