#include "Common/Random/UuidGenerator.h"

#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace tavrin {
namespace random {

UuidGenerator::UuidGenerator() = default;

std::string UuidGenerator::GenerateRandomNumberAsString() {
    boost::uuids::uuid uuid;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uuid = generator_();
    }
    // The generator already marks the variant and version 4; set them explicitly all the same.
    uuid.data[8] = static_cast<uint8_t>((uuid.data[8] & 0x3f) | 0x80);
    uuid.data[6] = static_cast<uint8_t>((uuid.data[6] & 0x0f) | 0x40);
    return boost::uuids::to_string(uuid);
}

}  // namespace random
}  // namespace tavrin
