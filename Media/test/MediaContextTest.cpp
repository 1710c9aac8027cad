/*
 * Checks how option names are parsed and printed, and how an environment variable, once set,
 * replaces the options that the caller passes to a media context. ScopedOptionsVariable puts the
 * variable in place before CreateMediaContext runs and puts the old value back when the scope
 * ends, so the cases do not affect one another. The environment belongs to the whole process, so
 * tests that use it must not run at the same time on different threads.
 */
#include "Media/MediaContext.h"
#include "Media/MediaContextOption.h"

#include "CommonTest/CapturedWarnings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include <boost/optional.hpp>
#include <boost/optional/optional_io.hpp>

namespace tavrin {
namespace media {
namespace {

using Options = std::set<MediaContextOption>;
constexpr auto kRequire = MediaContextOption::RequireDeviceRendering;
constexpr auto kInitialize = MediaContextOption::InitializeMediaSubsystem;

// Sets or unsets the options variable for the scope and restores what was there before.
class ScopedOptionsVariable {
public:
    explicit ScopedOptionsVariable(const boost::optional<std::string>& value) {
        // The text is copied at once, because the pointer from getenv may become invalid when Set
        // changes the variable.
        if (const char* old = std::getenv(MediaContext::kOptionsEnvironmentVariable)) {
            saved_ = std::string(old);
        }
        Set(value);
    }
    ~ScopedOptionsVariable() { Set(saved_); }
    ScopedOptionsVariable(const ScopedOptionsVariable&) = delete;
    ScopedOptionsVariable& operator=(const ScopedOptionsVariable&) = delete;

private:
    // None removes the variable, while an empty string leaves it set to nothing. The tests need
    // both: the first keeps the caller's options, the second yields an empty set.
    static void Set(const boost::optional<std::string>& value) {
        if (value) {
            ::setenv(MediaContext::kOptionsEnvironmentVariable, value->c_str(), 1);
        } else {
            ::unsetenv(MediaContext::kOptionsEnvironmentVariable);
        }
    }

    // None if the variable was not set before, in which case the destructor removes it again.
    boost::optional<std::string> saved_;
};

std::string Print(MediaContextOption option) {
    std::ostringstream text;
    text << option;
    return text.str();
}

TEST(MediaContextOptionTest, NamesReadBackWithoutRegardToCaseAndOtherValuesPrintAsUnknown) {
    EXPECT_EQ(Print(kRequire), "RequireDeviceRendering");
    EXPECT_EQ(Print(kInitialize), "InitializeMediaSubsystem");
    EXPECT_EQ(Print(static_cast<MediaContextOption>(3)), "[Unknown tavrin::media::MediaContextOption=3]");
    EXPECT_EQ(static_cast<int>(kRequire), 1);
    EXPECT_EQ(static_cast<int>(kInitialize), 2);

    EXPECT_EQ(TryParseMediaContextOption("RequireDeviceRendering"), boost::make_optional(kRequire));
    EXPECT_EQ(TryParseMediaContextOption("initializemediasubsystem"), boost::make_optional(kInitialize));
    EXPECT_EQ(TryParseMediaContextOption("REQUIREDEVICERENDERING"), boost::make_optional(kRequire));
    // The whole name has to match: a prefix, a longer name, a leading blank and the numeric value
    // are all refused.
    for (const char* name : {"", "Require", "RequireDeviceRenderingX", " RequireDeviceRendering", "1"}) {
        EXPECT_FALSE(TryParseMediaContextOption(name)) << "[" << name << "]";
    }
}

TEST(MediaContextTest, TheOptionsVariableReplacesTheGivenOptions) {
    struct Case {
        const char* label;
        boost::optional<std::string> variable;
        Options expected;
        std::vector<std::string> unknownNames;
    };
    const Case cases[] = {
        {"unset", boost::none, {kRequire, kInitialize}, {}},
        {"one name in lower case", std::string("requiredevicerendering"), {kRequire}, {}},
        {"several, any case",
         std::string("InitializeMediaSubsystem,REQUIREDEVICERENDERING"),
         {kRequire, kInitialize},
         {}},
        {"a name twice", std::string("InitializeMediaSubsystem,initializeMediaSubsystem"), {kInitialize}, {}},
        {"an unknown name among known", std::string("Bogus,RequireDeviceRendering"), {kRequire}, {"Bogus"}},
        {"blanks are part of the name",
         std::string("RequireDeviceRendering, InitializeMediaSubsystem"),
         {kRequire},
         {" InitializeMediaSubsystem"}},
        {"only unknown names", std::string("Bogus,,"), {}, {"Bogus", ""}},
        {"set and empty", std::string(""), {}, {}},
    };
    for (const auto& c : cases) {
        const ScopedOptionsVariable variable(c.variable);
        const tavrin::test::CapturedWarnings warnings;

        // Passing both options makes replacement visible: a case that expects fewer would fail if
        // the variable's names were merely added to them.
        const auto context = MediaContext::CreateMediaContext({kRequire, kInitialize});

        EXPECT_EQ(context->GetOptions(), c.expected) << c.label;
        EXPECT_TRUE(context->IsDeviceRenderingAvailable()) << c.label;
        size_t unknown = 0;
        for (const auto& name : c.unknownNames) {
            const auto text = "Found unknown MediaContext option [" + name + "]";
            EXPECT_TRUE(warnings.Contains(text)) << c.label << ": " << text;
            // Adds the number of warnings found, not one, since "Bogus,," holds more than one
            // empty name.
            unknown += warnings.Count(text);
        }
        // The general count must equal the sum over the expected names, so a warning about any
        // other name fails the case.
        EXPECT_EQ(warnings.Count("Found unknown MediaContext option"), unknown) << c.label;
    }
}

TEST(MediaContextTest, WithoutTheVariableTheGivenOptionsAreKeptAsASet) {
    const ScopedOptionsVariable variable(boost::none);
    // Giving the same option twice leaves it once in the set.
    EXPECT_EQ(MediaContext::CreateMediaContext({kInitialize, kInitialize})->GetOptions(), Options{kInitialize});
    const auto none = MediaContext::CreateMediaContext({});
    EXPECT_TRUE(none->GetOptions().empty());
    EXPECT_FALSE(none->HasOption(kRequire));
    EXPECT_TRUE(none->IsDeviceRenderingAvailable());
}

}  // namespace
}  // namespace media
}  // namespace tavrin
