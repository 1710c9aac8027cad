#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include "Sdk/Api/Common/HotObservableProperty.h"

#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace facade {
namespace {

// Texts of every length up to a few blocks of four words, with one marked byte sequence put at every
// position: the conversions read texts a word at a time, from both ends up to 64 bytes and 32 bytes at a
// time beyond, so each position of a word, of the partial last word, of the boundary between the ends and
// of the last block is covered.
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
        for (size_t length = 0; length <= 100; ++length) {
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
                // Into a text that held something longer before, and into an absent one.
                TavrinString reused(std::string(40, 'z'));
                TavrinStringHelper::fromUtf8Into(text, &reused);
                EXPECT_EQ(reused, expected);
                TavrinString absent;
                TavrinStringHelper::fromUtf8Into(text, &absent);
                EXPECT_EQ(absent, expected);
                // In place, as a core text made in the public text is checked.
                TavrinString inPlace(text);
                TavrinStringHelper::fromUtf8InPlace(&inPlace);
                EXPECT_EQ(inPlace, expected);
                EXPECT_EQ(TavrinStringHelper::toUtf8(text), expected ? *expected : "not UTF8 convertible");
            }
        }
    }
    // Invalid bytes after a NUL are not read, whichever word they are in.
    const std::string afterNul = std::string(11, 'a') + '\0' + std::string(9, 'b') + "\xff";
    EXPECT_EQ(TavrinStringHelper::toUtf8(afterNul), std::string(11, 'a'));
    EXPECT_TRUE(TavrinStringHelper::isUtf8(std::string(20, '\0').data(), 20));
    TavrinString absent;
    TavrinStringHelper::fromUtf8InPlace(&absent);
    EXPECT_EQ(absent, std::nullopt);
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

// A text change reuses the delivering thread's change: each delivery still sees exactly its own text, a
// delivery made from inside a block gets a change of its own, and threads do not share theirs.
TEST(TavrinObservableDeliveryTest, ReusedTextChangesHoldEachDeliverysOwnText) {
    using Property = sdk::api::common::HotObservableProperty<std::string>;
    const auto outer = Property::CreateHotObservableProperty(std::string("a long first text of some length"));
    const auto inner = Property::CreateHotObservableProperty(std::string("inner"));
    TavrinObservableStringWrapper outerObservable(outer);
    TavrinObservableStringWrapper innerObservable(inner);
    std::vector<TavrinString> outerSeen;
    std::vector<TavrinString> innerSeen;
    const auto innerSubscription = innerObservable.subscribe(
        [&innerSeen](const TavrinObservableChange<TavrinString>& change) { innerSeen.push_back(change.value()); });
    const auto outerSubscription = outerObservable.subscribe([&](const TavrinObservableChange<TavrinString>& change) {
        const TavrinString before = change.value();
        if (before == TavrinString("nest")) {
            inner->SetValue(std::string("set from inside a block, longer than the outer text"));
        }
        // Still this delivery's text after any delivery the block caused.
        EXPECT_EQ(change.value(), before);
        outerSeen.push_back(change.value());
    });
    for (const char* text : {"short", "\xff", "after an invalid one", "nest", ""}) {
        outer->SetValue(text);
    }
    EXPECT_EQ(outerSeen, (std::vector<TavrinString>{
                             std::string("a long first text of some length"), std::string("short"), std::nullopt,
                             std::string("after an invalid one"), std::string("nest"), std::string()}));
    EXPECT_EQ(innerSeen,
              (std::vector<TavrinString>{std::string("inner"),
                                         std::string("set from inside a block, longer than the outer text")}));

    // Two threads delivering at once, each checking that every change carries the text it set.
    const auto deliverOnItsOwn = [](char letter, int* mismatches) {
        const auto property = Property::CreateHotObservableProperty(std::string());
        TavrinObservableStringWrapper observable(property);
        std::string expected;
        const auto subscription = observable.subscribe([&](const TavrinObservableChange<TavrinString>& change) {
            *mismatches += change.value() == TavrinString(expected) ? 0 : 1;
        });
        for (size_t length = 1; length <= 2000; ++length) {
            expected.assign(length % 97, letter);
            property->SetValue(expected);
        }
    };
    int firstMismatches = 0;
    int secondMismatches = 0;
    std::thread first(deliverOnItsOwn, 'x', &firstMismatches);
    std::thread second(deliverOnItsOwn, 'y', &secondMismatches);
    first.join();
    second.join();
    EXPECT_EQ(firstMismatches, 0);
    EXPECT_EQ(secondMismatches, 0);
}

}  // namespace
}  // namespace facade
}  // namespace tavrin
