#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include "Sdk/Api/Common/HotObservableProperty.h"

#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace facade {
namespace {

// Texts of every length up to a few words, with one marked byte sequence put at every position: the
// conversions read texts a word at a time, so each position of a word, of the partial last word and of
// the boundary between them is covered.
struct TextDeliveryMark {
    const char* name;
    std::string bytes;
    bool utf8;
    bool nul;
};

TEST(TavrinStringHelperLongTextTest, EveryPositionOfEveryLength) {
    const std::vector<TextDeliveryMark> marks = {
        {"NUL", std::string(1, '\0'), true, true},
        {"byte 0xff", "\xff", false, false},
        {"stray continuation byte", "\x80", false, false},
        {"two-byte sequence", "\xc3\xa9", true, false},
        {"four-byte sequence", "\xf0\x9f\x8e\xa5", true, false},
        {"surrogate", "\xed\xa0\x80", false, false},
        {"sequence cut by a NUL", std::string("\xe2\x82\0", 3), false, false},
    };
    for (const TextDeliveryMark& mark : marks) {
        for (size_t length = 0; length <= 26; ++length) {
            for (size_t position = 0; position <= length; ++position) {
                std::string text(length, 'a');
                text.insert(position, mark.bytes);
                SCOPED_TRACE(std::string(mark.name) + " at " + std::to_string(position) + " of " +
                             std::to_string(text.size()));
                const std::string prefix = text.substr(0, position);
                EXPECT_EQ(TavrinStringHelper::isUtf8(text.data(), text.size()), mark.utf8);
                const TavrinString expected =
                    mark.nul ? TavrinString(prefix) : (mark.utf8 ? TavrinString(text) : std::nullopt);
                EXPECT_EQ(TavrinStringHelper::fromUtf8(text), expected);
                EXPECT_EQ(TavrinStringHelper::fromUtf8(std::string(text)), expected);
                EXPECT_EQ(TavrinStringHelper::toUtf8(text), expected ? *expected : "not UTF8 convertible");
            }
        }
    }
    // Invalid bytes after a NUL are not read, whichever word they are in.
    const std::string afterNul = std::string(11, 'a') + '\0' + std::string(9, 'b') + "\xff";
    EXPECT_EQ(TavrinStringHelper::toUtf8(afterNul), std::string(11, 'a'));
    EXPECT_TRUE(TavrinStringHelper::isUtf8(std::string(20, '\0').data(), 20));
}

int TextDeliveryLines(const test::CapturingLogSink& log, const std::string& text) {
    int count = 0;
    for (const auto& line : log.Lines()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// A block that throws is the application's failure, not a conversion's: the core's delivery hears of it
// and the change is not reported as skipped; a change that cannot be converted never reaches the block.
TEST(TavrinObservableDeliveryTest, AFailingBlockIsNotASkippedConversion) {
    const auto text =
        sdk::api::common::HotObservableProperty<std::string>::CreateHotObservableProperty(std::string("first"));
    TavrinObservableStringWrapper textObservable(text);
    std::vector<TavrinString> seen;
    const test::CapturingLogSink log;
    const auto textSubscription = textObservable.subscribe([&seen](const TavrinObservableChange<TavrinString>& change) {
        seen.push_back(change.value());
        throw std::runtime_error("application failure");
    });
    text->SetValue(std::string("second"));
    text->SetValue(std::string("\xff"));
    EXPECT_EQ(seen, (std::vector<TavrinString>{std::string("first"), std::string("second"), std::nullopt}));
    EXPECT_EQ(TextDeliveryLines(log, "Subscriber of an observable property failed [application failure]"), 3);
    EXPECT_EQ(TextDeliveryLines(log, "Skipping a change that cannot be converted"), 0);

    const auto role = sdk::api::common::HotObservableProperty<room::MemberRole>::CreateHotObservableProperty(
        room::MemberRole::Audience);
    TavrinObservableMemberRoleWrapper roleObservable(role);
    int roles = 0;
    const auto roleSubscription =
        roleObservable.subscribe([&roles](const TavrinObservableChange<std::optional<TavrinMemberRole>>&) {
            ++roles;
            throw std::runtime_error("role failure");
        });
    role->SetValue(static_cast<room::MemberRole>(9));
    EXPECT_EQ(roles, 1);
    EXPECT_EQ(TextDeliveryLines(log, "Skipping a change that cannot be converted"), 1);
    EXPECT_EQ(TextDeliveryLines(log, "[role failure]"), 1);
}

}  // namespace
}  // namespace facade
}  // namespace tavrin
