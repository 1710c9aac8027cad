// Compressed HTTP bodies come from servers: the first byte picks gzip or deflate, the rest is the
// body. Decoding either ends or fails with an exception of the library; it never crashes, and never
// gives more than a bounded amount for a small input (a cap stands in for the caller's limit).
#include "Http/PocoInflateDecodingStrategy.h"

#include <Poco/Exception.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto encoding = (data[0] & 1) != 0 ? tavrin::http::EncodingType::gzip : tavrin::http::EncodingType::deflate;
    std::istringstream source(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    constexpr size_t kCap = 1 << 20;
    try {
        tavrin::http::PocoInflateDecodingStrategy strategy(encoding, source);
        char chunk[4096];
        size_t total = 0;
        std::istream& stream = strategy.GetInputStream();
        while (total < kCap && stream.read(chunk, sizeof(chunk)).gcount() > 0) {
            total += static_cast<size_t>(stream.gcount());
        }
    } catch (const Poco::Exception&) {
    } catch (const std::exception&) {
    }
    return 0;
}
