#include "Sdp/SdpValueArena.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {

// A value that holds others, as a description holds its sections and lines.
struct Holder {
    std::vector<std::shared_ptr<std::string>> values;
    std::vector<std::shared_ptr<Holder>> holders;
};

}  // namespace test

template <>
struct SdpValueGivesBackInBatch<test::Holder> : std::true_type {};

namespace test {
namespace {

// Longer than any string kept in place, so each value also owns heap memory that a leaked or early
// freed arena would show.
std::string TextOf(int number) {
    return "value number " + std::to_string(number) + " of a description read in one scope";
}

TEST(SdpValueArenaTest, ValuesOutliveTheirScopeWhicheverIsGivenBackFirst) {
    struct Case {
        const char* name;
        // Values made in the scope and given back before it ends, by index.
        std::vector<int> droppedInScope;
        // The order in which the others are given back after it ends.
        std::vector<int> droppedAfter;
    };
    const Case cases[] = {
        {"none dropped in the scope, in order", {}, {0, 1, 2, 3}},
        {"none dropped in the scope, reversed", {}, {3, 2, 1, 0}},
        {"all but one dropped in the scope", {0, 1, 3}, {2}},
        {"every value dropped in the scope", {0, 1, 2, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<std::string>> values;
        {
            const SdpValueArena::Scope scope;
            ASSERT_NE(nullptr, SdpValueArena::Current());
            for (int number = 0; number < 4; ++number) {
                values.push_back(MakeSdpValue<std::string>(TextOf(number)));
            }
            for (const int index : c.droppedInScope) {
                values[index].reset();
            }
            // Made after some were given back: the arena must not have been freed meanwhile.
            values.push_back(MakeSdpValue<std::string>(TextOf(4)));
        }
        EXPECT_EQ(nullptr, SdpValueArena::Current());
        EXPECT_EQ(*values[4], TextOf(4));
        values[4].reset();
        for (const int index : c.droppedAfter) {
            ASSERT_NE(nullptr, values[index]);
            EXPECT_EQ(*values[index], TextOf(index));
            values[index].reset();
        }
    }
}

TEST(SdpValueArenaTest, ScopesNestAndValuesOutsideEveryScopeComeFromTheHeap) {
    const auto outside = MakeSdpValue<std::string>(TextOf(0));
    std::shared_ptr<std::string> outer;
    std::shared_ptr<std::string> inner;
    {
        const SdpValueArena::Scope outerScope;
        SdpValueArena* const outerArena = SdpValueArena::Current();
        {
            const SdpValueArena::Scope innerScope;
            EXPECT_NE(outerArena, SdpValueArena::Current());
            inner = MakeSdpValue<std::string>(TextOf(1));
        }
        EXPECT_EQ(outerArena, SdpValueArena::Current());
        outer = MakeSdpValue<std::string>(TextOf(2));
    }
    EXPECT_EQ(nullptr, SdpValueArena::Current());
    EXPECT_EQ(*outside, TextOf(0));
    EXPECT_EQ(*inner, TextOf(1));
    EXPECT_EQ(*outer, TextOf(2));
}

TEST(SdpValueArenaTest, ValuesLargerThanABlockAndManyBlocksOfSmallOnes) {
    using Large = std::array<char, SdpValueArena::kBlockBytes * 2>;
    std::shared_ptr<Large> large;
    std::vector<std::shared_ptr<uint64_t>> small;
    {
        const SdpValueArena::Scope scope;
        for (uint64_t number = 0; number < 3 * SdpValueArena::kBlockBytes / sizeof(uint64_t); ++number) {
            small.push_back(MakeSdpValue<uint64_t>(number));
            if (number == 100) {
                large = MakeSdpValue<Large>();
                large->fill('x');
            }
        }
    }
    for (uint64_t number = 0; number < small.size(); ++number) {
        ASSERT_EQ(*small[number], number);
    }
    EXPECT_EQ('x', large->front());
    EXPECT_EQ('x', large->back());
}

// The values of one read are shared with other threads, which give them back whenever they are done.
TEST(SdpValueArenaTest, ValuesGivenBackOnManyThreadsAtOnceFreeTheArenaOnce) {
    constexpr int kThreads = 4;
    constexpr int kValuesPerThread = 500;
    for (int round = 0; round < 20; ++round) {
        std::vector<std::vector<std::shared_ptr<std::string>>> perThread(kThreads);
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        {
            const SdpValueArena::Scope scope;
            for (int number = 0; number < kThreads * kValuesPerThread; ++number) {
                perThread[number % kThreads].push_back(MakeSdpValue<std::string>(TextOf(number)));
            }
            for (int index = 0; index < kThreads; ++index) {
                threads.emplace_back([&go, values = std::move(perThread[index])]() mutable {
                    while (!go.load()) {
                    }
                    for (auto& value : values) {
                        value.reset();
                    }
                });
            }
            // Some threads may be done before the scope adds its count.
            go = true;
        }
        for (auto& thread : threads) {
            thread.join();
        }
    }
}

// A holder's values are given back in one batch, whichever arenas they come from; a leaked or early
// freed arena shows under the sanitizers.
TEST(SdpValueArenaTest, AHolderGivesBackValuesOfAnyArenaAndKeepsNoBatchOpen) {
    enum class From { kHolders, kOther, kHeap };
    struct Case {
        const char* name;
        std::vector<From> values;
        // Values the test keeps after the holder is gone, by index.
        std::vector<int> kept;
        bool nested;
    };
    const Case cases[] = {
        {"values of the holder's arena", {From::kHolders, From::kHolders, From::kHolders}, {}, false},
        {"another arena's value given back first",
         {From::kOther, From::kHolders, From::kOther, From::kHolders},
         {},
         false},
        {"heap values among them", {From::kHeap, From::kHolders, From::kHeap, From::kOther}, {}, false},
        {"values kept after the holder", {From::kHolders, From::kOther, From::kHolders}, {0, 1}, false},
        {"every value kept", {From::kHolders, From::kOther}, {0, 1}, false},
        {"holders inside holders", {From::kOther, From::kHolders, From::kHolders}, {2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<std::string>> made;
        std::shared_ptr<Holder> holder;
        {
            std::vector<std::shared_ptr<std::string>> other;
            {
                const SdpValueArena::Scope otherScope;
                for (std::size_t index = 0; index < c.values.size(); ++index) {
                    other.push_back(MakeSdpValue<std::string>(TextOf(static_cast<int>(index))));
                }
            }
            const SdpValueArena::Scope scope;
            holder = MakeSdpValue<Holder>();
            for (std::size_t index = 0; index < c.values.size(); ++index) {
                const int number = static_cast<int>(index);
                switch (c.values[index]) {
                    case From::kHolders:
                        made.push_back(MakeSdpValue<std::string>(TextOf(number)));
                        break;
                    case From::kOther:
                        made.push_back(std::move(other[index]));
                        break;
                    case From::kHeap:
                        made.push_back(std::make_shared<std::string>(TextOf(number)));
                        break;
                }
            }
            std::shared_ptr<Holder> inner = c.nested ? MakeSdpValue<Holder>() : nullptr;
            for (std::size_t index = 0; index < made.size(); ++index) {
                (inner != nullptr && index % 2 == 1 ? inner : holder)->values.push_back(made[index]);
            }
            if (inner != nullptr) {
                holder->holders.push_back(std::move(inner));
            }
        }
        std::vector<std::shared_ptr<std::string>> kept(made.size());
        for (const int index : c.kept) {
            kept[index] = made[index];
        }
        made.clear();
        holder.reset();
        for (const int index : c.kept) {
            EXPECT_EQ(*kept[index], TextOf(index));
        }
        // A batch left open would hold back this arena's release, which would leak it.
        {
            const SdpValueArena::Scope laterScope;
            kept.push_back(MakeSdpValue<std::string>(TextOf(9)));
        }
        kept.clear();
    }
}

// A description given back on one thread while other threads give back values it shares.
TEST(SdpValueArenaTest, AHolderGivenBackWhileOtherThreadsGiveBackItsValues) {
    constexpr int kThreads = 3;
    constexpr int kValues = 600;
    for (int round = 0; round < 20; ++round) {
        std::shared_ptr<Holder> holder;
        std::vector<std::vector<std::shared_ptr<std::string>>> perThread(kThreads);
        {
            const SdpValueArena::Scope scope;
            holder = MakeSdpValue<Holder>();
            for (int number = 0; number < kValues; ++number) {
                holder->values.push_back(MakeSdpValue<std::string>(TextOf(number)));
                if (number % 2 == 0) {
                    perThread[number % kThreads].push_back(holder->values.back());
                }
            }
        }
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int index = 0; index < kThreads; ++index) {
            threads.emplace_back([&go, values = std::move(perThread[index])]() mutable {
                while (!go.load()) {
                }
                for (auto& value : values) {
                    value.reset();
                }
            });
        }
        go = true;
        holder.reset();
        for (auto& thread : threads) {
            thread.join();
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
