#include "Crypto/Base64Codec.h"

#include "Memory/Buffer2ViewAccessor.h"
#include "System/Checks.h"

#include <openssl/bio.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>

namespace tavrin {
namespace crypto {
namespace {

using BioChain = std::unique_ptr<BIO, decltype(&BIO_free_all)>;

// A base64 filter over the given BIO, expecting and writing no line breaks.
BioChain MakeChain(BIO* end) {
    TAVRIN_CHECK(end != nullptr, "Cannot allocate a memory BIO");
    BIO* filter = BIO_new(BIO_f_base64());
    if (filter == nullptr) {
        BIO_free(end);
        TAVRIN_FAIL("Cannot allocate a base64 BIO");
    }
    BioChain chain(BIO_push(filter, end), &BIO_free_all);
    BIO_set_flags(chain.get(), BIO_FLAGS_BASE64_NO_NL);
    return chain;
}

// The byte count that the text announces: three bytes per four characters, less the padding.
size_t DecodedLength(const std::string& text) {
    size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    }
    const size_t carried = text.size() * 3 / 4;
    return carried > padding ? carried - padding : 0;
}

}  // namespace

Base64Codec::Base64Codec(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
    : bufferFactory_(bufferFactory) {}

int32_t Base64Codec::Base64Encode(const memory::Buffer2View<const uint8_t*>& input, std::string* output) const {
    BioChain chain = MakeChain(BIO_new(BIO_s_mem()));
    auto iterator = input.GetFragmentIterator();
    for (;;) {
        const auto fragment = iterator.GetFragmentInfo();
        for (uint64_t written = 0; written < fragment.size;) {
            const int piece = static_cast<int>(std::min<uint64_t>(fragment.size - written, INT_MAX));
            // A short write would silently drop bytes from the text.
            TAVRIN_CHECK(BIO_write(chain.get(), fragment.data + written, piece) == piece, "BIO_write failed");
            written += static_cast<uint64_t>(piece);
        }
        if (!iterator.HasNext()) {
            break;
        }
        iterator = iterator.GetNext();
    }
    TAVRIN_CHECK(BIO_flush(chain.get()) == 1, "BIO_flush failed");
    char* text = nullptr;
    const long length = BIO_get_mem_data(BIO_next(chain.get()), &text);
    TAVRIN_CHECK(length >= 0, "BIO_get_mem_data failed");
    output->assign(text == nullptr ? "" : text, static_cast<size_t>(length));
    return 0;
}

int32_t Base64Codec::Base64Decode(const std::string& text, memory::Buffer2* output) const {
    const size_t expected = DecodedLength(text);
    *output = bufferFactory_->CreateBuffer2(expected, bufferFactory_->CalculateBufferCapacity(expected));
    // The library decodes whole groups of four characters only; unpadded text gets its padding back.
    const std::string padded = text.size() % 4 == 0 ? text : text + std::string(4 - text.size() % 4, '=');
    TAVRIN_CHECK(padded.size() <= INT_MAX, "Base64 text of [" << text.size() << "] characters is too long");
    BioChain chain = MakeChain(BIO_new_mem_buf(padded.data(), static_cast<int>(padded.size())));

    uint8_t* destination =
        expected == 0 ? nullptr : memory::Buffer2ViewAccessor::GetPointer(memory::Buffer2View<uint8_t*>(*output), nullptr);
    size_t decoded = 0;
    while (decoded < expected) {
        const int piece = static_cast<int>(std::min<size_t>(expected - decoded, INT_MAX));
        const int count = BIO_read(chain.get(), destination + decoded, piece);
        if (count <= 0) {
            break;
        }
        decoded += static_cast<size_t>(count);
    }
    // One byte more than announced means the text carries more than its length says; it is counted, never
    // written into the buffer.
    if (decoded == expected) {
        uint8_t surplus[1];
        if (BIO_read(chain.get(), surplus, sizeof(surplus)) > 0) {
            ++decoded;
        }
    }
    TAVRIN_CHECK(decoded == expected, "length [" << decoded << "] should equal decodeLength [" << expected
                                                 << "], else something went horribly wrong");
    return 0;
}

}  // namespace crypto
}  // namespace tavrin
