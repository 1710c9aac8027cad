#include "DigestToken/ParsedToken.h"

#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/Logging/TimeLogging.h"
#include "Common/Network/Json/Reader.h"
#include "Common/Network/Json/Writer.h"
#include "Common/System/Checks.h"

#include <cstring>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_duration.hpp>

namespace tavrin {
namespace sdk {
namespace digesttoken {
namespace {

using network::json::Reader;

void PrintList(std::ostream* stream, const char* name, const std::vector<std::string>& values) {
    *stream << "," << name << "=";
    for (size_t i = 0; i < values.size(); ++i) {
        *stream << (i == 0 ? "" : ", ") << values[i];
    }
}

// Milliseconds since 1970 as a time, rounded toward zero; a count outside the years that a time can hold
// gives none.
boost::optional<boost::posix_time::ptime> ExpiryOf(const rapidjson::Value& value) {
    const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
    static const int64_t kEarliest =
        (boost::posix_time::ptime(boost::gregorian::date(1400, 1, 1)) - epoch).total_milliseconds();
    static const int64_t kLatest =
        (boost::posix_time::ptime(boost::gregorian::date(9999, 12, 31)) - epoch).total_milliseconds();
    int64_t milliseconds = 0;
    if (value.IsInt64()) {
        milliseconds = value.GetInt64();
    } else if (value.IsUint64()) {
        return boost::none;
    } else {
        const double number = value.GetDouble();
        if (!(number >= static_cast<double>(kEarliest) && number <= static_cast<double>(kLatest))) {
            return boost::none;
        }
        milliseconds = static_cast<int64_t>(number);
    }
    if (milliseconds < kEarliest || milliseconds > kLatest) {
        return boost::none;
    }
    return epoch + boost::posix_time::milliseconds(milliseconds);
}

}  // namespace

ParsedToken::ParsedToken(const ParsedToken& other)
    : applicationId(other.applicationId),
      type(other.type),
      sessionId(other.sessionId),
      requiredTag(other.requiredTag),
      capabilities(other.capabilities),
      applyTags(other.applyTags),
      expires(other.expires),
      uri(other.uri) {
    claims.CopyFrom(other.claims, claims.GetAllocator());
}

ParsedToken ParsedToken::FromDigestTokenDecodeResult(const DigestTokenDecoder::DecodeResult& result) {
    TAVRIN_CHECK(result.result == DigestTokenDecodeResult::kDecoded && result.claims,
                 "Digest token must be successfully decoded but is [" << result.result << "]");
    const rapidjson::Document& claims = *result.claims;
    ParsedToken token;
    // The claims' own id when it is a text, otherwise the outer layer's that the decoder appended: a
    // decoded token always has one, and parsing it never fails.
    for (const auto& member : claims.GetObject()) {
        if (std::strcmp(member.name.GetString(), "applicationId") == 0 && member.value.IsString()) {
            token.applicationId.assign(member.value.GetString(), member.value.GetStringLength());
            break;
        }
    }
    token.type = Reader::TryGet<std::string>(claims, "type");
    token.sessionId = Reader::TryGet<std::string>(claims, "sessionId");
    if (const auto tag = Reader::TryGet<std::string>(claims, "requiredTag")) {
        token.requiredTag.emplace(*tag);
    }
    token.capabilities = Reader::TryGetAsVector<std::string>(claims, "capabilities");
    token.applyTags = Reader::TryGetAsVector<std::string>(claims, "applyTags");
    const auto expires = claims.FindMember("expires");
    if (expires != claims.MemberEnd() && expires->value.IsNumber()) {
        token.expires = ExpiryOf(expires->value);
    }
    if (const auto uri = Reader::TryGet<std::string>(claims, "uri")) {
        token.uri.emplace(*uri);
    }
    token.claims.CopyFrom(claims, token.claims.GetAllocator());
    return token;
}

void ParsedToken::Print(std::ostream* stream) const {
    *stream << "ParsedToken[applicationId=" << applicationId;
    if (type) {
        *stream << ",type=" << *type;
    }
    if (sessionId) {
        *stream << ",sessionId=" << *sessionId;
    }
    if (requiredTag) {
        *stream << ",requiredTag=" << *requiredTag;
    }
    if (expires) {
        *stream << ",expires=";
        logging::TimeLogging::DateTimeToStreamInZuluFormat(stream, *expires);
    }
    if (capabilities) {
        PrintList(stream, "capabilities", *capabilities);
    }
    if (applyTags) {
        PrintList(stream, "applyTags", *applyTags);
    }
    if (stream->iword(logging::LoggingVerbosityHelper::kVerbosityOptionIndex) == 1) {
        // The written text ends in a newline, which has no place inside the printed form.
        const std::string json = network::json::Writer::WriteObject(claims);
        *stream << ",JSON=";
        stream->write(json.data(), static_cast<std::streamsize>(json.size() - 1));
    }
    *stream << "]";
}

}  // namespace digesttoken
}  // namespace sdk
}  // namespace tavrin
