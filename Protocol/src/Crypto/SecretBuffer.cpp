/*
 * Allocates zeroed blocks whose deleter wipes them before freeing.
 */
#include "Crypto/SecretBuffer.h"

#include <openssl/crypto.h>

#include <memory>

namespace tavrin {
namespace protocol {
namespace crypto {
namespace {

class CleansingDeleter {
public:
    // The deleter carries the size because a raw pointer does not tell it how much to wipe.
    explicit CleansingDeleter(size_t size) : size_(size) {}

    void operator()(uint8_t* bytes) const {
        // Must come before the delete; unlike a plain memset, OPENSSL_cleanse is not optimised
        // away.
        OPENSSL_cleanse(bytes, size_);
        delete[] bytes;
    }

private:
    size_t size_;
};

}  // namespace

memory::Buffer2 SecretBuffer::Create(size_t size) {
    if (size == 0) {
        return memory::Buffer2();
    }
    std::shared_ptr<uint8_t> block(new uint8_t[size](), CleansingDeleter(size));
    return memory::Buffer2(memory::BufferFragment(std::move(block), size, size, 0));
}

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
