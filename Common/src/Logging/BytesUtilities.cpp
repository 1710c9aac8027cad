/*
 * Converts byte sizes between text and numbers. The general reader tries the word for an unset
 * value, then binary prefixes, then metric ones, and builds a help message with the supported
 * units only when all of them fail. The general writer uses binary prefixes. The megabyte pair is
 * separate: it reads metric prefixes only, with mega as the default, and writes a plain count with
 * "MB".
 */
#include "Common/Logging/BytesUtilities.h"

#include "Common/Logging/LoggingUtilities.h"
#include "Common/Logging/PhysicalQuantityReaderWriter.h"
#include "Logging/QuantityRounding.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include <boost/regex.hpp>

namespace tavrin {
namespace logging {
namespace {

constexpr const char* kUnset = "Unset";

struct ErrorHelpTexts {
    std::string prefix = "Misformatted filesystem object size";
    std::string acceptingUnset =
        LoggingUtilities::ToString("The valid input is either ", '"', kUnset, '"',
                                   " or the string of format <float><units>, where the supported <units> are: ");
    std::string plain = "The valid input is the string of format <float><units>, where the supported <units> are: ";
};

const ErrorHelpTexts& HelpTexts() {
    // Built on first use, so the texts do not depend on the order in which static objects of
    // different files are set up.
    static const ErrorHelpTexts texts;
    return texts;
}

// Step of the byte reader: a number with an optional binary prefix before "B".
bool TryReadBinaryBytes(const std::string& input, unsigned long* value) {
    // "1.5KiB" gives the value "1.5" and the prefix "Ki"; "10" and "10B" match with no prefix or
    // an empty one. "10Ki" does not match, since a prefix needs the unit after it.
    static const boost::regex expression(std::string("(?<value>-?([0-9]*\\.)?[0-9]+)(?<units>(?<prefix>[A-Za-z]*)?") +
                                         BytesUtilities::kBaseFilesystemUnit + ")?");
    boost::smatch match;
    if (!boost::regex_match(input, match, expression)) {
        return false;
    }
    char* end = nullptr;
    const std::string numberText = match["value"].str();
    long double number = std::strtold(numberText.c_str(), &end);
    // The whole number must be consumed: in a locale whose decimal mark is a comma, "1.5" would
    // stop at the point and is refused instead of being read as 1. The pattern lets a minus sign
    // through, and it is turned down here.
    if (end != numberText.c_str() + numberText.size() || number < 0) {
        return false;
    }
    if (match["units"].matched && match["prefix"].matched && match["prefix"].length() > 0) {
        const std::string prefix = match["prefix"].str();
        int power = 0;
        if (prefix == "Ki") {
            power = 10;
        } else if (prefix == "Mi") {
            power = 20;
        } else if (prefix == "Gi") {
            power = 30;
        } else if (prefix == "Ti") {
            power = 40;
        } else {
            // A prefix such as the "K" of "10KB" is not binary, so the text is left to the metric
            // reader.
            return false;
        }
        // Multiplies by a power of two: "1.5KiB" is 1.5 times 2^10, or 1536.
        number = std::ldexp(number, power);
    }
    // Also refuses a number so long that it was read as infinity. The comparison is strict, so the
    // limit itself still goes on to the rounding below.
    if (std::fabs(number) > kTwoToThe64) {
        return false;
    }
    *value = RoundAndClampToUnsigned64(number);
    return true;
}

}  // namespace

bool BytesUtilities::TryReadBytesImplementation::operator()(const std::string& input, unsigned long* value,
                                                            std::string* error) const {
    // Comes first, since the word is not a number. Where unset is not accepted, it goes on to the
    // readers like any other text.
    if (acceptsUnset && input == kUnset) {
        *value = unsetValue;
        return true;
    }
    // A number without units is settled here as plain bytes, so "100" is 100 and does not reach
    // the metric reader.
    if (TryReadBinaryBytes(input, value)) {
        return true;
    }
    if (PhysicalQuantityReaderWriter::TryReadQuantity<MetricPrefixes, unsigned long>(input, kBaseFilesystemUnit,
                                                                                     boost::none, true, value)) {
        return true;
    }
    *error = errorHelp(input, GetSupportedMetricAndBinarySuffixes(), kBaseFilesystemUnit, acceptsUnset);
    return false;
}

bool BytesUtilities::TryWriteBytesImplementation::operator()(const unsigned long& value, std::string* text,
                                                             std::string* error) const {
    // Checked before formatting, so the number that marks an unset value is written as the word,
    // which the reader turns back into the same number.
    if (acceptsUnset && value == unsetValue) {
        *text = kUnset;
        return true;
    }
    *text = PhysicalQuantityReaderWriter::WriteQuantity<BinaryPrefixes, unsigned long>(value, kBaseFilesystemUnit,
                                                                                       boost::none);
    return true;
}

std::string BytesUtilities::GetErrorHelpString(const std::string& input, const std::string& unitsList,
                                               const std::string& defaultUnits, bool acceptsUnset) {
    const auto& texts = HelpTexts();
    // The units list comes from the caller, so the message names just the prefixes the failed
    // reader accepts. The input is quoted as it was received.
    return LoggingUtilities::ToString(texts.prefix, " [", input, "] (",
                                      acceptsUnset ? texts.acceptingUnset : texts.plain, unitsList, ". ",
                                      "If omitted, <units> default to ", defaultUnits, ")");
}

std::string BytesUtilities::GetSupportedMetricAndBinarySuffixes() {
    return LoggingUtilities::ToString(
        kBaseFilesystemUnit, ", ", PhysicalQuantityReaderWriter::GetUnitsList<MetricPrefixes>(kBaseFilesystemUnit),
        ", ", PhysicalQuantityReaderWriter::GetUnitsList<BinaryPrefixes>(kBaseFilesystemUnit));
}

bool BytesUtilities::TryReadMegaBytes(const std::string& input, unsigned long* megaBytes, std::string* error) {
    // Leading blanks are skipped, then one run of letters, digits, signs and points is taken,
    // which must reach the end of the input. " 20MB" is handed on as "20MB", while "20MB " and "20
    // MB" are refused.
    size_t start = 0;
    // The character functions are defined only for values of unsigned char, so a negative char
    // must be converted first.
    while (start < input.size() && std::isspace(static_cast<unsigned char>(input[start]))) {
        ++start;
    }
    size_t end = start;
    while (end < input.size() && (std::isalnum(static_cast<unsigned char>(input[end])) || input[end] == '+' ||
                                  input[end] == '-' || input[end] == '.')) {
        ++end;
    }
    // A local value, so the caller's number is unchanged when reading fails.
    unsigned long value = 0;
    if (end == input.size() && PhysicalQuantityReaderWriter::TryReadQuantity<MetricPrefixes, unsigned long>(
                                   input.substr(start, end - start), kBaseFilesystemUnit,
                                   boost::optional<MetricPrefixes>(MetricPrefixes::Mega), false, &value)) {
        *megaBytes = value;
        return true;
    }
    *error = GetErrorHelpString(
        input,
        LoggingUtilities::ToString(kBaseFilesystemUnit, ", ",
                                   PhysicalQuantityReaderWriter::GetUnitsList<MetricPrefixes>(kBaseFilesystemUnit)),
        "MB", false);
    return false;
}

// Cannot fail and leaves the error alone: 512 is written as "512MB".
bool BytesUtilities::TryWriteMegaBytes(const unsigned long& megaBytes, std::string* text, std::string* error) {
    *text = LoggingUtilities::ToString(megaBytes, "M", kBaseFilesystemUnit);
    return true;
}

}  // namespace logging
}  // namespace tavrin
