/*
 * Plays scripted source events through operators and checks what reaches the subscriber. Each
 * table row supplies a function that builds an operator over counting sources; the parameterised
 * test subscribes a recorder to it, pushes the script's tokens into the sources' subjects, and
 * compares the recorded text and the subscription counts. The rows hold functions rather than
 * finished observables because the services and sources are created inside the test body, long
 * after the table. A separate plain test covers a catch function that throws, where the exception
 * itself has to be checked.
 */
#include "Common/Observable/AmbObservable.h"
#include "Common/Observable/EmptyObservable.h"
#include "Common/Observable/MergeObservable.h"
#include "Observable/CatchObservable.h"
#include "Observable/ThrowObservable.h"

#include "ObservableTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace observable {
namespace test {
namespace {

using Sources = std::vector<std::shared_ptr<IntObservable>>;
using Build = std::function<std::shared_ptr<IntObservable>(const Services&, const Sources&)>;

// One operator case: the operator built over sources a, b and c; a script of source events ("a1" value 1 on a,
// "a|" completion, "a#x" error x) and "D" for disposing the subscription; the events the subscriber receives;
// and which sources are still subscribed at the end (one digit per source, "-" when not checked).
struct MarbleCase {
    const char* name;
    Build build;
    const char* script;
    const char* expected;
    const char* live;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of MarbleCase. With it, a failing case is reported by name instead of as a dump of its bytes.
void PrintTo(const MarbleCase& c, std::ostream* stream) {
    *stream << c.name;
}

Build FilterEven() {
    return [](const Services&, const Sources& s) { return s[0]->Filter([](int v) { return v % 2 == 0; }); };
}

Build MapTimesTen() {
    return [](const Services&, const Sources& s) { return s[0]->Map<int>([](int v) { return v * 10; }); };
}

// Builds MappedObservable directly in order to pass an error function beside the value function.
// The closure types have no names, hence the decltype arguments. Values pass unchanged and the
// error "x" becomes "mapped-x".
Build MapErrors() {
    return [](const Services& services, const Sources& s) -> std::shared_ptr<IntObservable> {
        const auto same = [](int v) { return v; };
        const auto prefix = [](const std::string& e) { return "mapped-" + e; };
        return std::make_shared<MappedObservable<decltype(same), decltype(prefix), int, int, std::string, std::string>>(
            same, prefix, s[0], services.disposableFactory, services.utilities);
    };
}

// n is captured by value because the returned function runs long after this call has ended.
Build Take(uint64_t n) {
    return [n](const Services&, const Sources& s) { return s[0]->Take(n); };
}

// a's values pick the inner observable: 1 is b, 2 is c, 3 an empty observable.
Build FlatMapLatest() {
    return [](const Services& services, const Sources& s) {
        // The services and the sources are captured by copy, so the selector does not depend on
        // how long the builder's reference arguments live. The return type must be spelled out:
        // the two branches return different pointer types, which a lambda cannot deduce.
        return s[0]->FlatMapLatest<int>([services, s](int v) -> std::shared_ptr<IntObservable> {
            if (v == 3) {
                return std::make_shared<EmptyObservable<int, std::string>>(services.disposableFactory,
                                                                           services.utilities);
            }
            // The value is used directly as an index and is not range checked, so scripts for this
            // operator may push only 1, 2 or 3 on a. A 0 would select a itself.
            return s[v];
        });
    };
}

Build CatchWithB() {
    return [](const Services& services, const Sources& s) -> std::shared_ptr<IntObservable> {
        // Copies the pointer out of the vector, so that the function below owns b rather than a
        // reference into the argument.
        const std::shared_ptr<IntObservable> fallback = s[1];
        return std::make_shared<CatchObservable<int, std::string>>(services.utilities, services.disposableFactory, s[0],
                                                                   [fallback](const std::string&) { return fallback; });
    };
}

// The failing source ends with the error "now" without any scripted event, so the fallback b is in
// use before the first token is played. Source a takes no part, which is why the row expects
// "010".
Build CatchFailingAtSubscribe() {
    return [](const Services& services, const Sources& s) -> std::shared_ptr<IntObservable> {
        const std::shared_ptr<IntObservable> fallback = s[1];
        auto failing =
            std::make_shared<ThrowObservable<int, std::string>>("now", services.disposableFactory, services.utilities);
        return std::make_shared<CatchObservable<int, std::string>>(services.utilities, services.disposableFactory,
                                                                   failing,
                                                                   [fallback](const std::string&) { return fallback; });
    };
}

// Only a and b are merged; c stays unsubscribed, so the last live digit of these rows is 0.
Build MergeAB() {
    return [](const Services& services, const Sources& s) -> std::shared_ptr<IntObservable> {
        return std::make_shared<MergeObservable<int, std::string>>(Sources{s[0], s[1]}, services.utilities,
                                                                   services.disposableFactory);
    };
}

// The flag decides what happens to the source that did not emit first. With b1 as the first event,
// true leaves only b subscribed ("010"), while false keeps a subscribed as well ("110"), although
// a2 is dropped in both cases.
Build AmbAB(bool disposeLosers) {
    return [disposeLosers](const Services& services, const Sources& s) -> std::shared_ptr<IntObservable> {
        return std::make_shared<AmbObservable<int, std::string>>(Sources{s[0], s[1]}, disposeLosers, services.utilities,
                                                                 services.disposableFactory);
    };
}

// In FlatMapLatestFollowsTheLatestInner, a1 selects b and b5 is delivered; a2 switches to c, so b6
// is lost and c7 passes. The completion of c does not end the stream while a is open; a| does,
// giving "5 7 |". The live digits are taken before the final disposal, so a 1 may stand for a
// source that has already completed: in the first row a has sent "|" and still counts. Rows with D
// expect "000", because disposal has to reach every source at once.
const MarbleCase kCases[] = {
    {"FilterPassesAcceptedValues", FilterEven(), "a1 a2 a3 a4 a|", "2 4 |", "100"},
    {"FilterForwardsErrors", FilterEven(), "a2 a#boom a4", "2 #boom", "100"},
    {"MapTransformsValues", MapTimesTen(), "a1 a2 a|", "10 20 |", "100"},
    {"MapKeepsErrorsByDefault", MapTimesTen(), "a1 a#x", "10 #x", "100"},
    {"MapAppliesTheErrorMapper", MapErrors(), "a1 a#x", "1 #mapped-x", "100"},
    {"MapDisposedStopsDelivering", MapTimesTen(), "a1 D a2", "10", "000"},
    {"TakeZeroCompletesWithoutSubscribing", Take(0), "a1", "|", "000"},
    {"TakeTwoCompletesAfterTheSecondValue", Take(2), "a1 a2 a3 a|", "1 2 |", "100"},
    {"TakeForwardsAnEarlyCompletionOnce", Take(3), "a1 a| a2", "1 |", "100"},
    {"TakeForwardsAnEarlyErrorOnce", Take(3), "a1 a#x a2 a|", "1 #x", "100"},
    {"TakeDropsTerminalEventsAfterN", Take(1), "a1 a#x", "1 |", "100"},
    {"TakeDisposedStopsDelivering", Take(5), "a1 D a2", "1", "000"},
    {"FlatMapLatestFollowsTheLatestInner", FlatMapLatest(), "a1 b5 a2 b6 c7 c| a|", "5 7 |", "100"},
    {"FlatMapLatestWaitsForTheLatestInner", FlatMapLatest(), "a1 a| b5 b|", "5 |", "100"},
    {"FlatMapLatestIgnoresASupersededCompletion", FlatMapLatest(), "a1 a2 a| c1 c|", "1 |", "100"},
    {"FlatMapLatestOuterCompletesFirst", FlatMapLatest(), "a|", "|", "100"},
    {"FlatMapLatestDropsAnEmptyInner", FlatMapLatest(), "a3 a|", "|", "100"},
    {"FlatMapLatestInnerErrorEndsTheStream", FlatMapLatest(), "a1 b#x b5 a#y", "#x", "110"},
    {"FlatMapLatestOuterErrorEndsTheStream", FlatMapLatest(), "a1 a#y b5", "#y", "110"},
    {"FlatMapLatestDisposedEndsInnerAndOuter", FlatMapLatest(), "a1 b5 D b6", "5", "000"},
    {"CatchSwitchesToTheFallback", CatchWithB(), "a1 a#x a2 b3 b|", "1 3 |", "010"},
    {"CatchPassesTheFallbacksError", CatchWithB(), "a#x b#y", "#y", "010"},
    {"CatchDisposedEndsTheFallback", CatchWithB(), "a#x b1 D b2", "1", "000"},
    {"CatchReplacesASourceFailingAtSubscribe", CatchFailingAtSubscribe(), "b4 b|", "4 |", "010"},
    {"MergeCompletesAfterEverySource", MergeAB(), "a1 b2 a| b3 b|", "1 2 3 |", "110"},
    {"MergeForwardsTheFirstErrorOnly", MergeAB(), "a#x b2 a| b#y", "#x", "110"},
    {"MergeDisposedEndsAllSources", MergeAB(), "a1 D b2", "1", "000"},
    {"AmbFollowsTheFirstAndDisposesLosers", AmbAB(true), "b1 a2 b3", "1 3", "010"},
    {"AmbKeepsLosersSubscribedWhenAsked", AmbAB(false), "b1 a2 b3", "1 3", "110"},
    {"AmbCompletionCanWin", AmbAB(true), "a| b1", "|", "100"},
    {"AmbErrorCanWin", AmbAB(true), "b#x a1", "#x", "010"},
    {"AmbDisposedEndsAllSources", AmbAB(false), "a1 D a2", "1", "000"},
};

class OperatorMarbleTest : public testing::TestWithParam<MarbleCase> {};

// The function that should supply the fallback throws. The subscriber still receives the original
// error "x", and the exception travels out through OnError to whoever pushed the error, so both
// effects are checked.
TEST(CatchObservableTest, FailingFallbackPassesTheOriginalErrorOn) {
    Services services;
    auto source = services.factory->CreateSubject<int, std::string>();
    auto caught = std::make_shared<CatchObservable<int, std::string>>(
        services.utilities, services.disposableFactory, source,
        [](const std::string&) -> std::shared_ptr<IntObservable> { throw std::runtime_error("no fallback"); });
    // Declared before the subscription and therefore destroyed after it, so the recorder is still
    // there for whatever arrives while the subscription lives.
    Recorder recorder;
    Disposable subscription = caught->Subscribe(recorder.Subscriber());
    source->OnNext(1);
    EXPECT_THROW(source->OnError("x"), std::runtime_error);
    EXPECT_EQ(recorder.Text(), "1 #x");
}

TEST_P(OperatorMarbleTest, DeliversTheExpectedEvents) {
    const MarbleCase& c = GetParam();
    Services services;
    // The position in this vector is the source's letter: a is 0, b is 1, c is 2. The live digits
    // below follow the same order.
    std::vector<CountingSource> sources{CountingSource(services), CountingSource(services), CountingSource(services)};
    Sources observables;
    for (const auto& source : sources) {
        observables.push_back(source.Observable());
    }

    Recorder recorder;
    // The pointer to the built operator is a temporary that goes at the end of this statement.
    // Only the subscription is kept, so it has to hold whatever the operator needs for the rest of
    // the script.
    Disposable subscription = c.build(services, observables)->Subscribe(recorder.Subscriber());

    std::istringstream script(c.script);
    std::string token;
    while (script >> token) {
        // Tested before the letter is turned into an index, as "D" names no source. The script
        // goes on afterwards, so later tokens show that a disposed subscriber receives nothing.
        if (token == "D") {
            subscription.reset();
            continue;
        }
        // A letter outside a to c makes at() throw, so a mistyped script fails instead of reading
        // past the vector.
        const auto& subject = sources.at(token[0] - 'a').Subject();
        if (token[1] == '|') {
            subject->OnCompleted();
        } else if (token[1] == '#') {
            // Skips the letter and the '#': "a#boom" sends the error "boom".
            subject->OnError(token.substr(2));
        } else {
            // Everything after the letter is the number, so "b5" pushes 5 on b. A token without
            // digits makes stoi throw.
            subject->OnNext(std::stoi(token.substr(1)));
        }
    }
    EXPECT_EQ(recorder.Text(), c.expected);

    // Joins the counts without a separator: one subscription each on a and b and none on c reads
    // "110". A source subscribed twice would show as 2.
    std::string live;
    for (const auto& source : sources) {
        live += std::to_string(source.Live());
    }
    EXPECT_EQ(live, c.live) << "sources still subscribed";

    // Does nothing in rows that already played D, since the handle is then empty. In the others it
    // ends the subscription, after which no source may have a subscriber left.
    subscription.reset();
    for (const auto& source : sources) {
        EXPECT_EQ(source.Live(), 0) << "disposing ends every upstream subscription";
    }
}

// The case name becomes part of the test name, so it must be unique in the table and contain no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, OperatorMarbleTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MarbleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
}  // namespace observable
}  // namespace tavrin
