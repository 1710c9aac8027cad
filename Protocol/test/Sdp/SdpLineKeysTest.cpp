#include "Sdp/SdpLineKeys.h"

#include "Sdp/SdpHashing.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {
namespace {

// A line of a chosen hash and key; a blind one tells no other line that it shares its key, so that
// a pair is found only when it is asked the other way round.
class KeyedLine final : public ISdpLineValue {
public:
    KeyedLine(std::size_t hash, int key, bool blind) : hash_(hash), key_(key), blind_(blind) {}

    void Print(std::ostream* stream) const override { *stream << key_; }
    bool KeyEquals(const ISdpLineValue& other) const override {
        const auto* line = dynamic_cast<const KeyedLine*>(&other);
        return !blind_ && line != nullptr && line->key_ == key_;
    }
    std::size_t KeyHash() const override { return hash_; }
    SdpLineValueType GetType() const override { return SdpLineValueType::kAttribute; }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return true; }

private:
    const std::size_t hash_;
    const int key_;
    const bool blind_;
};

struct Line {
    std::size_t hash;
    int key;
    bool blind = false;
};

// Adds the lines from `first` on, as the reader does for one level: true when all went in.
bool AllAdded(SdpLineKeys* keys, const std::vector<Line>& lines, std::size_t first = 0) {
    ISdpHasLineValue::LineValues values;
    for (const Line& line : lines) {
        values.push_back(std::make_shared<KeyedLine>(line.hash, line.key, line.blind));
    }
    keys->Reset(values.size() - first);
    for (std::size_t index = first; index < values.size(); ++index) {
        if (!keys->TryAdd(values, index)) {
            return false;
        }
    }
    return true;
}

// `count` lines of distinct keys, of hashes from `hashOf`.
template <typename HashOf>
std::vector<Line> Many(int count, HashOf&& hashOf) {
    std::vector<Line> lines;
    for (int key = 0; key < count; ++key) {
        lines.push_back({hashOf(key), key});
    }
    return lines;
}

// The hash of a key's text takes in every byte: texts of every length around the sizes that are
// loaded in words, one byte apart at any place, and one byte longer, hash apart; an equal text held
// elsewhere hashes alike.
TEST(SdpLineKeysTest, TheHashOfATextTakesInEveryByteAndItsLength) {
    for (std::size_t length = 0; length <= 20; ++length) {
        const std::string text = std::string("0123456789abcdefghijk").substr(0, length);
        const std::size_t hash = HashText(text);
        EXPECT_EQ(HashText(std::string(text)), hash);
        EXPECT_NE(HashText(text + '0'), hash) << length;
        EXPECT_NE(HashText(text + '\0'), hash) << length;
        std::set<std::size_t> hashes{hash};
        for (std::size_t place = 0; place < length; ++place) {
            for (const int flip : {0x01, 0x20, 0x80}) {
                std::string changed = text;
                changed[place] = static_cast<char>(changed[place] ^ flip);
                EXPECT_TRUE(hashes.insert(HashText(changed)).second) << "byte " << place << " of " << length;
            }
        }
    }
}

TEST(SdpLineKeysTest, ALevelTakesDistinctKeysWhateverTheirHashesAndRefusesAKeyTwice) {
    const auto alike = [](int) { return std::size_t{7}; };
    const auto distinct = [](int key) { return static_cast<std::size_t>(key) * 1000003; };
    // Hashes that differ only above the bits a table of a few hundred slots could use.
    const auto highBits = [](int key) { return static_cast<std::size_t>(key) << 40; };
    struct Case {
        const char* name;
        std::vector<Line> lines;
        bool distinctKeys;
    };
    std::vector<Case> cases = {
        {"no lines", {}, true},
        {"distinct hashes", {{1, 1}, {2, 2}, {3, 3}}, true},
        {"one hash, distinct keys", {{5, 1}, {5, 2}, {5, 3}}, true},
        {"one key twice", {{5, 1}, {6, 2}, {5, 1}}, false},
        {"one key twice among lines of its hash", {{5, 1}, {5, 2}, {5, 3}, {5, 2}}, false},
        {"one key twice, the earlier line blind", {{5, 1, true}, {5, 1}}, false},
        {"one key twice, the later line blind", {{5, 1}, {5, 1, true}}, false},
        {"a blind line alone with its key", {{5, 1, true}, {5, 2}}, true},
    };
    for (const auto& hashOf : {+alike, +distinct, +highBits}) {
        for (const int count : {127, 128, 129, 600}) {
            auto lines = Many(count, hashOf);
            cases.push_back({"many keys", lines, true});
            lines.push_back(lines[count / 2]);
            cases.push_back({"many keys, one twice", lines, false});
            lines.back() = {hashOf(count), count};
            lines.front().blind = true;
            lines.push_back({hashOf(0), 0});
            cases.push_back({"many keys, the first twice and blind", lines, false});
        }
    }
    SdpLineKeys keys;
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.name) + " of " + std::to_string(test.lines.size()));
        EXPECT_EQ(AllAdded(&keys, test.lines), test.distinctKeys);
    }
}

TEST(SdpLineKeysTest, EachLevelStartsEmptyAndLinesBeforeTheFirstDoNotCount) {
    SdpLineKeys keys;
    ASSERT_TRUE(AllAdded(&keys, {{1, 1}, {2, 2}}));
    EXPECT_TRUE(AllAdded(&keys, {{1, 1}, {2, 2}}));
    EXPECT_TRUE(AllAdded(&keys, {{1, 1}, {1, 1}, {2, 2}}, 1));
    EXPECT_FALSE(AllAdded(&keys, {{1, 1}, {1, 1}, {1, 1}}, 1));
}

}  // namespace
}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
