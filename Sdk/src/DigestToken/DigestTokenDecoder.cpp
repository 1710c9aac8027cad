#include "DigestToken/DigestTokenDecoder.h"

#include "Common/Crypto/IBase64Codec.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Network/Json/ParseErrorException.h"
#include "Common/Network/Json/Reader.h"
#include "Common/Network/Json/Writer.h"
#include "Common/System/TavrinException.h"

#include <array>
#include <cstring>
#include <utility>

namespace tavrin {
namespace sdk {
namespace digesttoken {
namespace {

using network::json::Reader;
using network::json::Writer;

constexpr const char* kMasked = "***";
constexpr std::array<const char*, 3> kExpectedMembers{{"applicationId", "digest", "token"}};
constexpr std::array<const char*, 2> kSecretMembers{{"digest", "token"}};

// Layer two as JSON with its secret members' values masked, for a log line.
std::string MaskedText(const rapidjson::Document& layer) {
    rapidjson::Document copy;
    copy.CopyFrom(layer, copy.GetAllocator());
    for (auto& member : copy.GetObject()) {
        for (const char* secret : kSecretMembers) {
            if (std::strcmp(member.name.GetString(), secret) == 0) {
                member.value.SetString(rapidjson::StringRef(kMasked));
            }
        }
    }
    std::string text = Writer::WriteObject(copy);
    text.pop_back();  // the final newline, inside a log line
    return text;
}

// A syntax error's place quotes the token's own text around the error: it is masked.
rapidjson::Document ParseDigestTokenLayer(const std::string& text) {
    try {
        return Reader::Parse(text.data(), text.size());
    } catch (const network::json::ParseErrorException& e) {
        if (e.GetPlace().empty()) {
            throw;
        }
        throw network::json::ParseErrorException(e.GetMessage(), kMasked);
    }
}

}  // namespace

DigestTokenDecoder::DigestTokenDecoder(const std::shared_ptr<const crypto::IBase64Codec>& base64Codec,
                                       const std::shared_ptr<logging::Logger>& logger)
    : base64Codec_(base64Codec), logger_(logger) {}

std::string DigestTokenDecoder::DecodeBase64(const std::string& text) const {
    memory::Buffer2 decoded;
    if (base64Codec_->Base64Decode(text, &decoded) != 0) {
        throw system::TavrinException(std::string(__PRETTY_FUNCTION__) + ", line " + std::to_string(__LINE__) +
                                          ": Unable to base64 decode digest token string [" + kMasked + "]",
                                      __FILE__, __LINE__);
    }
    if (decoded.GetTotalSize() == 0) {
        return {};
    }
    size_t size = 0;
    const uint8_t* bytes = memory::Buffer2ViewAccessor::GetPointer(memory::Buffer2View<uint8_t*>(decoded), &size);
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

DigestTokenDecoder::DecodeResult DigestTokenDecoder::Decode(const std::string& text) const {
    const size_t prefixLength = std::strlen(kPrefix);
    if (text.compare(0, prefixLength, kPrefix) != 0) {
        TAVRIN_LOG(logger_, Warn) << "Attempting to parse [" << kMasked << "] that is not a digest token";
        return {DigestTokenDecodeResult::kNotADigestToken, boost::none};
    }
    const std::string layer2Text = DecodeBase64(text.substr(prefixLength));
    const rapidjson::Document layer2 = ParseDigestTokenLayer(layer2Text);

    for (const char* name : kExpectedMembers) {
        if (layer2.MemberCount() == 0 || !layer2.HasMember(name)) {
            TAVRIN_LOG(logger_, Warn) << "Digest token [" << MaskedText(layer2)
                                      << "] does not contain expected string field [" << name << "]";
            return {DigestTokenDecodeResult::kBadToken, boost::none};
        }
    }

    const std::string claimsText = Reader::Get<std::string>(Reader::GetNode(layer2, "token"), "token");
    rapidjson::Document claims = ParseDigestTokenLayer(claimsText);
    const std::string applicationId =
        Reader::Get<std::string>(Reader::GetNode(layer2, "applicationId"), "applicationId");
    auto& allocator = claims.GetAllocator();
    claims.AddMember(
        rapidjson::Value("applicationId", allocator),
        rapidjson::Value(applicationId.c_str(), static_cast<rapidjson::SizeType>(applicationId.size()), allocator),
        allocator);
    return {DigestTokenDecodeResult::kDecoded, std::move(claims)};
}

}  // namespace digesttoken
}  // namespace sdk
}  // namespace tavrin
