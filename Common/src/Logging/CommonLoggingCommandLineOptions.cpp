/*
 * Registers the general logging options with an options builder and converts their text forms to
 * values and back. CreateOptions hands the builder addresses inside one static Options object, and
 * GetOptions returns that same object read-only, so the instances share one set of values. Bit
 * rate bounds have a reader of their own: TryReadBitRateBounds cuts a parenthesized pair apart
 * with TakeBound and converts each part with TryReadBound. The log level reader and writer also
 * serve the console and file options.
 */
#include "Common/Logging/CommonLoggingCommandLineOptions.h"

#include "Common/Environment/CommandLineArguments.h"
#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"
#include "Common/System/Checks.h"

#include <cctype>
#include <limits>
#include <sstream>

namespace tavrin {
namespace logging {
namespace {

using Builder = environment::CommandLineOptionsDescriptionBuilder;

constexpr const char* kNotAvailable = "N/A";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// An unsigned decimal count of bits per second, "N/A" or nothing; no sign, no blanks.
bool TryReadBound(const std::string& text, boost::optional<system::BitsPerSecond>* bound) {
    // An absent bound is a successful read and stays distinct from a bound of 0.
    if (text.empty() || text == kNotAvailable) {
        *bound = boost::none;
        return true;
    }
    uint64_t value = 0;
    for (const char c : text) {
        // The cast matters because isdigit is undefined for negative values, which a plain char
        // can hold for non-ASCII bytes.
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests for overflow before it can happen. With 1844674407370955161 read so far, a next
        // digit 5 gives exactly the 64-bit maximum and passes, while a 6 lowers the limit to
        // 1844674407370955160 and is refused.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    *bound = system::BitsPerSecond(value);
    return true;
}

// The bound's text up to the first of the stop characters, without surrounding blanks.
std::string TakeBound(const std::string& text, size_t* position, const char* stops) {
    while (*position < text.size() && IsBlank(text[*position])) {
        ++*position;
    }
    // The position ends on the stop character itself, or at the size of the text if there is none,
    // which the caller takes as a missing delimiter.
    const size_t end = text.find_first_of(stops, *position);
    std::string bound = text.substr(*position, end == std::string::npos ? std::string::npos : end - *position);
    *position = end == std::string::npos ? text.size() : end;
    while (!bound.empty() && IsBlank(bound.back())) {
        bound.pop_back();
    }
    return bound;
}

}  // namespace

// Built during static initialization, so the defaults exist before an instance is constructed.
std::shared_ptr<CommonLoggingCommandLineOptions::Options> CommonLoggingCommandLineOptions::options_ =
    std::make_shared<CommonLoggingCommandLineOptions::Options>();

CommonLoggingCommandLineOptions::CommonLoggingCommandLineOptions(const std::function<void(Options*)>& initializer) {
    // Takes the address of the shared pointer, not of the object, so the callee is able to replace
    // the object as well as fill it.
    ProtectedInitialize(initializer, &options_);
}

void CommonLoggingCommandLineOptions::CreateOptions(const std::shared_ptr<Builder>& builder) const {
    builder->AddSection("Common Logging Options")
        .AddOption(Builder::OptionInfo<boost::optional<std::string>>{kLogContext, "Log context", {}, {}},
                   &options_->logContext)
        .AddOption(Builder::OptionInfo<bool>{kForceSynchronousLogSinks,
                                             "If specified, logging sinks will be invoked on the calling thread",
                                             true,
                                             {}},
                   &options_->forceSynchronousLogSinks)
        .AddOption(Builder::OptionInfo<uint32_t>{kKeyLogReductionFactor,
                                                 "Log output for log statements using keys will initially be reduced "
                                                 "by that factor. Values of 1, 2, 4 mean no reduction, a reduction of "
                                                 "50%, and a reduction of 75% respectively",
                                                 {},
                                                 {}},
                   &options_->keyLogReductionFactor)
        .AddOption(
            Builder::OptionInfo<BitRateBounds>{
                kKeyLogReductionBitRateBounds,
                "(Not yet functional) The range in which logging throughput will be restricted by key-based "
                "throttling. The upper bound must be at least twice as large as the lower bound. If only one value "
                "is given, it will be considered the lower bound, and the upper bound will be calculated as 2 * "
                "lower bound. (i.e., enter \"(200000, 500000)\" if you want logging throughput to be kept between "
                "200000bps and 500000bps, enter \"100000\" if you want the logging throughput to be kept between "
                "100000bps and 200000bps)",
                {},
                {}},
            TryReadBitRateBounds, TryWriteBitRateBounds, &options_->keyLogReductionBitRateBounds);
}

bool CommonLoggingCommandLineOptions::ValidateOptions(const boost::program_options::variables_map&,
                                                      std::string*) const {
    return true;
}

std::shared_ptr<const CommonLoggingCommandLineOptions::Options> CommonLoggingCommandLineOptions::GetOptions() const {
    TAVRIN_CHECK(options_ != nullptr, "Options requested prior to being initialized");
    return options_;
}

bool CommonLoggingCommandLineOptions::TryReadBitRateBounds(const std::string& text, BitRateBounds* bounds,
                                                           std::string* error) {
    // The message quotes the whole text, whichever part of it failed.
    const auto invalid = [&text, error] {
        *error = "Invalid bit rate bounds [" + text + "]";
        return false;
    };
    // Filled first and copied out at the end, so a failed read leaves the caller's bounds as they
    // were.
    BitRateBounds read;
    if (text.empty() || text.front() != '(') {
        // Without a parenthesis the whole text is the lower bound and the upper one stays unset.
        // Blanks are not trimmed here: " 5" fails, while "( 5 )" is read as 5.
        if (!TryReadBound(text, &read.first)) {
            return invalid();
        }
        *bounds = read;
        return true;
    }
    // For "(200000, 500000)" the first TakeBound starts at 1 and stops at the comma at 7; the
    // second starts at 8, skips the blank and stops at the parenthesis at 15, the last of 16
    // characters.
    size_t position = 1;
    // The left operand moves the position before the right one tests it, so the two must keep this
    // order.
    if (!TryReadBound(TakeBound(text, &position, ",)"), &read.first) || position == text.size()) {
        return invalid();
    }
    // A single value in parentheses, such as "(100000)", skips this block and leaves the upper
    // bound unset.
    if (text[position] == ',') {
        ++position;
        if (!TryReadBound(TakeBound(text, &position, ")"), &read.second) || position == text.size()) {
            return invalid();
        }
    }
    // At the closing parenthesis, which must end the text.
    if (position + 1 != text.size()) {
        // Rejects trailing text, as in "(1, 2)x".
        return invalid();
    }
    *bounds = read;
    return true;
}

bool CommonLoggingCommandLineOptions::TryWriteBitRateBounds(const BitRateBounds& bounds, std::string* text,
                                                            std::string*) {
    std::ostringstream stream;
    // Uses the two forms the reader knows: a pair in parentheses, or the lower bound as a plain
    // number.
    if (bounds.first && bounds.second) {
        stream << "(" << *bounds.first << ", " << *bounds.second << ")";
    } else if (bounds.first) {
        stream << *bounds.first;
    }
    *text = stream.str();
    return true;
}

bool CommonLoggingCommandLineOptions::TryReadLogLevel(const std::string& text, LogLevel* level, std::string* error) {
    // The level is assigned only on a match, so a failed read keeps its previous value.
    if (!TryFromStringCaseInsensitive(text, level)) {
        *error = "Unknown log level [" + text + "] " + environment::CommandLineArguments::GetCliLogLevelsHelp();
        return false;
    }
    return true;
}

bool CommonLoggingCommandLineOptions::TryWriteLogLevel(const LogLevel& level, std::string* text, std::string*) {
    std::ostringstream stream;
    // Prints the name that TryReadLogLevel accepts; a value outside the named levels becomes a
    // bracketed text that it refuses.
    stream << level;
    *text = stream.str();
    return true;
}

}  // namespace logging
}  // namespace tavrin
