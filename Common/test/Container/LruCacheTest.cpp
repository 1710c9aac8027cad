/*
 * Checks two bounded containers: a cache that evicts its least recently used entry, and an ordered
 * set that drops the element its comparator puts first. Small scripts run through one
 * parameterized test drive the cache's eviction order, and separate tests cover references, moves,
 * ownership and a refused capacity of zero. The set is checked on fixed values and then, step by
 * step, against a std::set trimmed to the same limit.
 */
#include "Common/Container/LimitedSizeSet.h"
#include "Common/System/TavrinException.h"
#include "Container/LruCache.h"

#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace container {
namespace {

// A script of operations on a cache of capacity 2: "p<key>" puts (value: key + step number), "g<key>" gets,
// "c<key>" asks Contains. After the script, the keys present are compared.
struct LruCase {
    const char* name;
    std::vector<std::string> script;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// With capacity 2, a third key forces an eviction that reveals the order. In the update case pa
// stores a0 and pb stores b1, the second pa replaces a0 with a2 and makes a the newest, so pc
// evicts b.
const LruCase kLruCases[] = {
    {"GetMakesMostRecentlyUsed", {"pa", "pb", "ga", "pc"}, {"a", "c"}, {"b"}},
    {"ContainsDoesNotCountAsUse", {"pa", "pb", "ca", "pc"}, {"b", "c"}, {"a"}},
    {"UpdateAtFullCacheEvictsNothingAndCountsAsUse", {"pa", "pb", "pa", "pc"}, {"a", "c"}, {"b"}},
    {"MissChangesNothing", {"pa", "pb", "gz", "pc"}, {"b", "c"}, {"a", "z"}},
    {"EachNewKeyEvictsExactlyOne", {"pa", "pb", "pc", "pd"}, {"c", "d"}, {"a", "b"}},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by name in
// failure messages.
void PrintTo(const LruCase& c, std::ostream* stream) {
    *stream << c.name;
}

class LruCacheScriptTest : public testing::TestWithParam<LruCase> {};

TEST_P(LruCacheScriptTest, EvictsTheLeastRecentlyUsed) {
    const LruCase& c = GetParam();
    LruCache<std::string, std::string> cache(2);
    int step = 0;
    for (const std::string& operation : c.script) {
        const std::string key = operation.substr(1);
        switch (operation[0]) {
            case 'p':
                // The step number makes a second put of the same key carry a new value, so
                // returning the old one would fail here.
                EXPECT_EQ(cache.PutOrUpdate(key, key + std::to_string(step)), key + std::to_string(step));
                break;
            case 'g':
                cache.TryGet(key);
                break;
            case 'c':
                cache.Contains(key);
                break;
        }
        ++step;
        EXPECT_LE(cache.Size(), 2u);
    }
    for (const std::string& key : c.present) {
        EXPECT_TRUE(cache.Contains(key)) << key;
    }
    for (const std::string& key : c.absent) {
        EXPECT_FALSE(cache.Contains(key)) << key;
        EXPECT_FALSE(cache.TryGet(key)) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LruCacheScriptTest, testing::ValuesIn(kLruCases),
                         [](const testing::TestParamInfo<LruCase>& info) { return std::string(info.param.name); });

TEST(LruCacheTest, ValuesAreReturnedByReferenceAndMovedIn) {
    LruCache<std::string, std::shared_ptr<int>> cache(1);
    std::shared_ptr<int>& stored = cache.PutOrUpdate("k", std::make_shared<int>(1));
    *stored = 5;
    auto got = cache.TryGet("k");
    ASSERT_TRUE(got);
    // The first dereference reaches the cached pointer, the second its integer.
    EXPECT_EQ(**got, 5);

    std::string key = "k";
    auto moved = std::make_shared<int>(6);
    cache.PutOrUpdate(std::move(key), std::move(moved));
    EXPECT_FALSE(moved) << "the value was moved in";
    EXPECT_EQ(**cache.TryGet("k"), 6);
}

TEST(LruCacheTest, EvictionReleasesTheOldValue) {
    auto value = std::make_shared<int>(1);
    LruCache<int, std::shared_ptr<int>> cache(1);
    cache.PutOrUpdate(1, value);
    // One reference is the local variable, the other the cache's copy; evicting key 1 must bring
    // the count back to 1.
    EXPECT_EQ(value.use_count(), 2);
    cache.PutOrUpdate(2, std::make_shared<int>(2));
    EXPECT_EQ(value.use_count(), 1);
    cache.RemoveOldestCachedValue();
    EXPECT_EQ(cache.Size(), 0u);
    // The cache is already empty here, and removing the oldest value must tolerate that.
    cache.RemoveOldestCachedValue();
}

TEST(LruCacheTest, ZeroCapacityFailsTheCheck) {
    tavrin::test::CapturingLogSink sink;
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_THROW((LruCache<int, int>(0)), system::TavrinException);
    EXPECT_TRUE(sink.Contains("Cannot create a null size cache"));
}

TEST(LimitedSizeSetTest, DropsTheSmallestBeyondTheBound) {
    LimitedSizeSet<int> set(3);
    // The fourth value exceeds the bound: 1, 5, 7 plus 3 drops 1.
    for (int value : {5, 1, 7, 3}) {
        set.Insert(value);
    }
    EXPECT_EQ(std::vector<int>(set.begin(), set.end()), (std::vector<int>{3, 5, 7}));
    set.Insert(5);
    EXPECT_EQ(std::vector<int>(set.begin(), set.end()), (std::vector<int>{3, 5, 7}));
    set.Insert(2);
    EXPECT_EQ(std::vector<int>(set.begin(), set.end()), (std::vector<int>{3, 5, 7})) << "smaller than all: dropped";
    set.Insert(9);
    EXPECT_EQ(std::vector<int>(set.begin(), set.end()), (std::vector<int>{5, 7, 9}));
}

// Long runs, mostly in order with late, repeated and far-behind values as a packet stream has them,
// against a std::set trimmed to the same limit; the elements that left are let go at once.
TEST(LimitedSizeSetTest, LongRunsKeepTheLargestLikeATrimmedSet) {
    for (const uint64_t limit : {uint64_t{1}, uint64_t{3}, uint64_t{96}}) {
        SCOPED_TRACE(limit);
        // The comparator looks through the pointers, so order and equality follow the integers,
        // not the addresses.
        LimitedSizeSet<std::shared_ptr<int>, bool (*)(const std::shared_ptr<int>&, const std::shared_ptr<int>&)> set(
            limit, [](const std::shared_ptr<int>& a, const std::shared_ptr<int>& b) { return *a < *b; });
        std::set<int> reference;
        std::weak_ptr<int> first;
        for (int step = 0; step < 1000; ++step) {
            // Step 3 gives -2 (late), step 5 gives -145 (far behind), and step 13 gives 12,
            // repeating step 12. Step 0 falls under the last rule and gives -1.
            const int value = step % 7 == 3 ? step - 5 : step % 11 == 5 ? step - 150 : step % 13 == 0 ? step - 1 : step;
            const auto element = std::make_shared<int>(value);
            if (step == 0) {
                first = element;
            }
            set.Insert(element);
            reference.insert(value);
            while (reference.size() > limit) {
                reference.erase(reference.begin());
            }
            std::vector<int> held;
            for (const auto& kept : set) {
                held.push_back(*kept);
            }
            ASSERT_EQ(held, std::vector<int>(reference.begin(), reference.end())) << "step " << step;
            ASSERT_EQ(set.size(), reference.size());
        }
        // The local pointer ends with its iteration, so only the set could still keep the element
        // of step 0 alive.
        EXPECT_TRUE(first.expired());
    }
}

TEST(LimitedSizeSetTest, FollowsTheComparator) {
    // With std::greater the largest value comes first, so inserting 7 into 5, 1 drops 7 itself.
    LimitedSizeSet<int, std::greater<int>> set(2);
    for (int value : {5, 1, 7}) {
        set.Insert(value);
    }
    EXPECT_EQ(std::vector<int>(set.begin(), set.end()), (std::vector<int>{5, 1}));
}

}  // namespace
}  // namespace container
}  // namespace tavrin
