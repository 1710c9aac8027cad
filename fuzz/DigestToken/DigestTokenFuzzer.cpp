// Digest tokens come from the application and from the backend: decoding must give a result or throw
// the program's exception, and a decoded token must parse into typed claims and print without a throw.
#include "DigestToken/DigestTokenDecoder.h"
#include "DigestToken/ParsedToken.h"

#include "Common/Crypto/Base64Codec.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Building the decoder once and keeping it for the whole process leaves each run to pay only for
// decoding.
const tavrin::sdk::digesttoken::DigestTokenDecoder& Decoder() {
    static const tavrin::sdk::digesttoken::DigestTokenDecoder decoder(
        std::make_shared<tavrin::crypto::Base64Codec>(std::make_shared<const tavrin::memory::BufferFactory>()),
        std::make_shared<tavrin::logging::Logger>("DigestTokenFuzzer", boost::none, false));
    return decoder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tavrin::sdk::digesttoken::DigestTokenDecodeResult;
    const std::string text(reinterpret_cast<const char*>(data), size);
    tavrin::sdk::digesttoken::DigestTokenDecoder::DecodeResult result{DigestTokenDecodeResult::kBadToken, boost::none};
    try {
        result = Decoder().Decode(text);
    } catch (const tavrin::system::TavrinException&) {
        // Refusing a token with the program's exception is a valid outcome. Any other exception
        // type isn't caught here, so it escapes and ends the run as a failure.
        return 0;
    }
    // Claims must be present exactly when the result is kDecoded. Both mismatches abort: kDecoded
    // without claims, and any other result with them.
    if ((result.result == DigestTokenDecodeResult::kDecoded) != static_cast<bool>(result.claims)) {
        std::fprintf(stderr, "claims present [%d] for result [%d]\n",
                     static_cast<int>(static_cast<bool>(result.claims)), static_cast<int>(result.result));
        std::abort();
    }
    if (!result.claims) {
        return 0;
    }
    // The rule is stricter from here on: once claims exist, any std::exception from parsing or
    // printing is a failure, where Decode was still allowed to refuse.
    try {
        const auto token = tavrin::sdk::digesttoken::ParsedToken::FromDigestTokenDecodeResult(result);
        std::ostringstream stream;
        // The verbosity goes into the stream before Print receives that same stream; set
        // afterwards, it would come too late for this output.
        stream << tavrin::logging::LoggingVerbosityHelper::Verbose;
        token.Print(&stream);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "a decoded token did not parse: %s\n", e.what());
        std::abort();
    }
    return 0;
}
