/*
 * Checks the encoding and decoding of HTTP bodies as gzip, deflate or unchanged. Encode and Decode
 * run a body through the strategies the factories create, and the results are compared with those
 * of outside tools, the gzip program and Perl's zlib module. Each direction is checked against a
 * tool, so an error shared by encoder and decoder cannot cancel itself out. The remaining tests
 * cover the printed names of the types, input in the wrong format and unsupported types.
 */
#include "Common/Http/DecoderFactory.h"
#include "Common/Http/EncoderFactory.h"
#include "Common/System/TavrinException.h"
#include "Http/PocoDeflateEncodingStrategy.h"
#include "Http/PocoInflateDecodingStrategy.h"

#include "CommonTest/ExternalProcess.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>

namespace tavrin {
namespace http {
namespace {

using tavrin::test::ExternalProcess;

std::string Encode(EncodingType encoding, const std::string& body) {
    std::stringstream buffer;
    {
        // The inner block destroys the strategy before buffer is read, so anything it writes while
        // closing is part of the result.
        auto strategy = EncoderFactory().CreateEncodingStrategy(encoding, buffer);
        strategy->GetOutputStream() << body;
    }
    return buffer.str();
}

std::string Decode(EncodingType encoding, const std::string& encoded) {
    std::istringstream source(encoded);
    auto strategy = DecoderFactory().CreateDecodingStrategy(encoding, source);
    std::istream& input = strategy->GetInputStream();
    std::string decoded((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    // Without this check a stream that broke off would pass for a shorter body.
    if (input.bad()) {
        throw std::runtime_error("decoding failed");
    }
    return decoded;
}

// zlib streams (RFC 1950) through Perl's Compress::Zlib, which wraps the system's zlib.
std::string PerlZlib(const char* function, const std::string& input) {
    // The script reads all of its input at once and exits with 3 if the function returns undef,
    // which the exit code check then reports along with the error output.
    const auto result = ExternalProcess::Run({"perl", "-MCompress::Zlib", "-e",
                                              std::string("binmode STDIN; binmode STDOUT; local $/; my $d = ") +
                                                  function + "(<STDIN>); defined $d or exit 3; print $d;"},
                                             input);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

// Repeats a phrase of 12 characters and shifts it by 0, 1 or 2 after every 997 characters, so that
// long bodies are not a plain repetition. Index 0 gives 't'; index 997 gives 997 % 12 = 1, so 'a',
// shifted by 1 to 'b'.
std::string Body(size_t size) {
    std::string body;
    for (size_t index = 0; index < size; ++index) {
        body += static_cast<char>("tavrin body "[index % 12] + (index / 997) % 3);
    }
    return body;
}

TEST(ContentEncodingTest, PrintsEncodingTypes) {
    const struct {
        // 7 matches none of the types used here and must be printed with its number instead of a
        // name.
        int32_t value;
        const char* text;
    } cases[] = {{0, "None"}, {1, "gzip"}, {2, "deflate"}, {7, "[Unknown tavrin::http::EncodingType=7]"}};
    for (const auto& c : cases) {
        std::ostringstream stream;
        stream << static_cast<EncodingType>(c.value);
        EXPECT_EQ(stream.str(), c.text);
    }
}

TEST(ContentEncodingTest, NonePassesTheBodyThrough) {
    // Covers the empty body as well, which the compressing tests leave out.
    for (size_t size : {0, 1, 70000}) {
        EXPECT_EQ(Encode(EncodingType::None, Body(size)), Body(size));
        EXPECT_EQ(Decode(EncodingType::None, Body(size)), Body(size));
    }
}

TEST(ContentEncodingTest, GzipBodiesAreReadByGzipAndGzipOutputIsDecoded) {
    // Empty bodies are never encoded: requests without a body send none.
    for (size_t size : {1, 100, 70000}) {
        const std::string body = Body(size);
        const std::string encoded = Encode(EncodingType::gzip, body);
        // Has to stop the test when it fails, because the first two bytes are read by index next.
        ASSERT_GE(encoded.size(), 18u);
        EXPECT_EQ(static_cast<uint8_t>(encoded[0]), 0x1f);
        EXPECT_EQ(static_cast<uint8_t>(encoded[1]), 0x8b);
        const auto gunzip = ExternalProcess::Run({"gzip", "-dc"}, encoded);
        ASSERT_EQ(gunzip.exitCode, 0) << gunzip.errors;
        EXPECT_EQ(gunzip.output, body) << size;

        const auto gzip = ExternalProcess::Run({"gzip", "-c"}, body);
        ASSERT_EQ(gzip.exitCode, 0) << gzip.errors;
        EXPECT_EQ(Decode(EncodingType::gzip, gzip.output), body) << size;
    }
}

TEST(ContentEncodingTest, DeflateIsZlibWrappedBothWays) {
    for (size_t size : {1, 100, 70000}) {
        const std::string body = Body(size);
        const std::string encoded = Encode(EncodingType::deflate, body);
        ASSERT_GE(encoded.size(), 6u);
        // RFC 1950 header: deflate with a 32 KiB window, the fastest level, check bits valid.
        EXPECT_EQ(static_cast<uint8_t>(encoded[0]), 0x78);
        // Both bytes, read as one big-endian number, must be a multiple of 31. For example, 0x78
        // 0x01 is 120 * 256 + 1 = 30721 = 31 * 991.
        EXPECT_EQ((static_cast<uint8_t>(encoded[0]) * 256 + static_cast<uint8_t>(encoded[1])) % 31, 0);
        EXPECT_EQ(PerlZlib("uncompress", encoded), body) << size;
        EXPECT_EQ(Decode(EncodingType::deflate, PerlZlib("compress", body)), body) << size;
    }
}

TEST(ContentEncodingTest, BodiesNotInTheFormatFailToDecode) {
    EXPECT_ANY_THROW(Decode(EncodingType::gzip, "plain text, not compressed"));
    EXPECT_ANY_THROW(Decode(EncodingType::deflate, "plain text, not compressed"));
    // Raw deflate without the zlib wrapper is not what "deflate" means here.
    const std::string zlib = Encode(EncodingType::deflate, Body(100));
    // Dropping two bytes removes the zlib header and leaves the compressed data, which must be
    // refused without it.
    EXPECT_ANY_THROW(Decode(EncodingType::deflate, zlib.substr(2)));
}

TEST(ContentEncodingTest, UnsupportedTypesFailWithTheirMessages) {
    try {
        PocoDeflateEncodingStrategy::GetPocoEncodingStrategy(EncodingType::None);
        // Reached only when nothing was thrown; try and catch are used so that the message can be
        // checked too.
        ADD_FAILURE();
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what())
                      .find("Attemping to initialize Poco encoding with an unsupported compression type: [None]"),
                  std::string::npos);
    }
    try {
        PocoInflateDecodingStrategy::GetPocoDecodingStrategy(static_cast<EncodingType>(7));
        ADD_FAILURE();
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what())
                      .find("Attempting to initialize Poco decoding with an unsupported inflation type: "
                            "[[Unknown tavrin::http::EncodingType=7]]"),
                  std::string::npos);
    }
    // The factory must refuse an unknown type itself, not only the strategy's own lookup.
    std::stringstream target;
    EXPECT_THROW(EncoderFactory().CreateEncodingStrategy(static_cast<EncodingType>(7), target),
                 system::TavrinException);
}

}  // namespace
}  // namespace http
}  // namespace tavrin
