/*
 * Follows a time series from description to registry and back out. A builder factory carries a
 * namespace prefix and hands out builders; a builder checks its description, creates the series
 * and registers it under prefix plus key; the caller gets the series through an out parameter and
 * a disposable handle as the result. The registry entry lasts as long as that handle is neither
 * disposed nor destroyed. Most tests use a registry whose dispatcher runs work on the calling
 * thread, so removals show at once, while the last one uses a real worker and has to wait.
 */
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "Statistics/PointCollection.h"
#include "StatisticsTestSupport.h"

#include <gtest/gtest.h>

#include <future>

namespace tavrin {
namespace statistics {
namespace {

using tavrin::test::CapturedWarnings;
using test::Text;
using test::ThrownMessage;

// Members build on one another from top to bottom: the registry needs the services, and the root
// factory needs the clock and the registry. Reordering the declarations would use members before
// they are initialised.
class TimeSeriesRegistryTest : public ::testing::Test {
protected:
    // The dispatcher is a parameter because it decides where a released handle performs its
    // removal: inline for most tests, on a worker for the last.
    std::shared_ptr<TimeSeriesRegistry> CreateRegistry(const std::shared_ptr<threading::IDispatcher>& dispatcher) {
        return std::make_shared<TimeSeriesRegistry>(
            dispatcher, services_.disposableFactory,
            std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services_.disposableFactory,
                                                                                      services_.dispatcherFactory));
    }

    // Returns a description complete enough to build, so a test that expects a refusal has to
    // introduce the flaw itself. The metric type must equal the name in the lookup key used for
    // registration.
    TimeSeriesBuilder FractionLostBuilder(const TimeSeriesBuilderFactory& factory) {
        TimeSeriesBuilder builder = factory.CreateTimeSeriesBuilder();
        builder.WithMetricType("FractionLost")
            .WithMonitoredResourceType("Stream")
            .WithMetricKind(MetricKind::GAUGE)
            .WithValueType(ValueType::INT64)
            .WithUnitType(UnitType::ratio);
        return builder;
    }

    Point IntegerPoint(int64_t value) {
        return pointFactory_.CreatePointBuilder().WithIntegerStatsValue(value).BuildPoint();
    }

    // Yields -1 when the series holds no point.
    static int64_t ValueOf(const IPointCollection& collection) {
        int64_t value = -1;
        collection.VisitPoints(
            [&](const Point& point, StatisticsVisitOptions) { value = point.GetValue().GetInteger(); },
            StatisticsVisitOptions());
        return value;
    }

    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    PointFactory pointFactory_{clock_};
    std::shared_ptr<TimeSeriesRegistry> registry_ =
        CreateRegistry(services_.dispatcherFactory->CreateCallingThreadDispatcher());
    // With an empty prefix, keys registered through the root are stored exactly as given.
    TimeSeriesBuilderFactory root_{clock_, registry_, ""};
};

TEST_F(TimeSeriesRegistryTest, KeysJoinFragmentsAndOrderByNamespaceThenName) {
    // The slash appears only between two non-empty fragments, so an empty prefix never produces a
    // leading slash, nor an empty suffix a trailing one.
    const std::pair<std::pair<const char*, const char*>, const char*> joins[] = {
        {{"", "x"}, "x"}, {{"a", ""}, "a"}, {{"a", "b"}, "a/b"}, {{"", ""}, ""}};
    for (const auto& [fragments, joined] : joins) {
        EXPECT_EQ(TimeSeriesLookupKey::AppendFragments(fragments.first, fragments.second), joined);
    }
    // Division extends the namespace alone. The concatenated name keeps the value from
    // construction, "Incoming" directly followed by "FractionLost", and therefore doesn't mention
    // 1234.
    const TimeSeriesLookupKey divided = TimeSeriesLookupKey("Incoming", "FractionLost") / "1234";
    EXPECT_EQ(divided.GetSeriesNamespace(), "Incoming/1234");
    EXPECT_EQ(divided.GetSeriesName(), "FractionLost");
    EXPECT_EQ(divided.GetConcatenatedName(), "IncomingFractionLost");
    EXPECT_EQ(Text(divided), "TimeSeriesLookupKey[SeriesNamespace=Incoming/1234, SeriesName=FractionLost]");

    // The namespace decides before the name is looked at. Comparing joined text would get this
    // pair wrong: "az" sorts after "a/ba", because '/' comes before 'z'.
    EXPECT_TRUE(TimeSeriesLookupKey("a", "z") < TimeSeriesLookupKey("a/b", "a"));
    EXPECT_TRUE(TimeSeriesLookupKey("a/b", "z") < TimeSeriesLookupKey("b", "a"));
    EXPECT_TRUE(TimeSeriesLookupKey("a", "x") < TimeSeriesLookupKey("a", "y"));
    EXPECT_FALSE(TimeSeriesLookupKey("a", "y") < TimeSeriesLookupKey("a", "x"));
    // With signed chars, byte 0x80 would count as -128 and sort ahead of 0x7f, making the order
    // depend on the platform.
    EXPECT_TRUE(TimeSeriesLookupKey("a", "\x7f") < TimeSeriesLookupKey("a", "\x80")) << "bytes compare unsigned";

    const auto twelve = root_.CreateDescendantNamespaceFactory("12", registry_);
    // Prefixes accumulate: a factory made from the "12" factory joins its own fragment to the
    // parent's.
    const auto twelveX = twelve->CreateDescendantNamespaceFactory("x", registry_);
    EXPECT_EQ(twelve->GetLookupKeyPrefix().GetSeriesNamespace(), "12");
    EXPECT_EQ(twelve->GetLookupKeyPrefix().GetSeriesName(), "");
    EXPECT_EQ(twelve->GetLookupKeyPrefix().GetConcatenatedName(), "12");
    EXPECT_EQ(twelveX->GetLookupKeyPrefix().GetSeriesNamespace(), "12/x");
}

TEST_F(TimeSeriesRegistryTest, SeriesIsRegisteredUnderTheFactorysNamespace) {
    const auto twelve = root_.CreateDescendantNamespaceFactory("12", registry_);
    std::shared_ptr<ITimeSeries> series;
    // The key is relative to the factory: "Incoming/1234" is stored as "12/Incoming/1234", and
    // lookups in the registry need the full form.
    auto handle = FractionLostBuilder(*twelve).BuildTimeSeriesAndAddToRegistry(
        TimeSeriesLookupKey("Incoming/1234", "FractionLost"), &series);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(series);
    // The unit isn't a field of its own but travels as a label of the monitored resource.
    EXPECT_EQ(series->GetMonitoredResource()->GetLabels().at("unit"), "ratio");

    std::shared_ptr<ITimeSeries> found;
    EXPECT_TRUE(registry_->TryGetTimeSeries(TimeSeriesLookupKey("12/Incoming/1234", "FractionLost"), &found));
    EXPECT_EQ(found, series);
    // The concatenated name takes no part in finding a series.
    const TimeSeriesLookupKey otherConcatenation = TimeSeriesLookupKey("12", "FractionLost") / "Incoming/1234";
    // Makes sure the lookup below really uses a different concatenated name: division left this
    // one at "12FractionLost". Were the names equal, the test would prove nothing.
    ASSERT_NE(otherConcatenation.GetConcatenatedName(), "12/Incoming/1234FractionLost");
    std::shared_ptr<ITimeSeries> sameEntry;
    EXPECT_TRUE(registry_->TryGetTimeSeries(otherConcatenation, &sameEntry));
    EXPECT_EQ(sameEntry, series);
    // Starts out non-null to show that a failed lookup leaves the caller's pointer alone instead
    // of clearing it. Callers must go by the returned bool.
    std::shared_ptr<ITimeSeries> untouched = series;
    EXPECT_FALSE(registry_->TryGetTimeSeries(TimeSeriesLookupKey("12/Incoming/1234", "Jitter"), &untouched));
    EXPECT_EQ(untouched, series);

    // Destroying the handle removes the entry, even though the test itself still holds the series.
    handle.reset();
    EXPECT_FALSE(registry_->TryGetTimeSeries(TimeSeriesLookupKey("12/Incoming/1234", "FractionLost"), &found));
}

TEST_F(TimeSeriesRegistryTest, DuplicateRegistrationIsRefusedWithoutAHandle) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    CapturedWarnings warnings;
    const TimeSeriesLookupKey key("Incoming", "FractionLost");
    std::shared_ptr<ITimeSeries> first;
    // The first handle must be kept in a variable: dropped here, it would free the key and the
    // second registration would succeed.
    auto firstHandle = FractionLostBuilder(root_).BuildTimeSeriesAndAddToRegistry(key, &first);
    std::shared_ptr<ITimeSeries> second;
    auto secondHandle = FractionLostBuilder(root_).BuildTimeSeriesAndAddToRegistry(key, &second);

    EXPECT_FALSE(secondHandle) << "a refused registration hands back no handle that could remove the first";
    ASSERT_TRUE(second) << "the refused series still reaches the caller";
    EXPECT_NE(second, first);
    EXPECT_EQ(warnings.Count("Unable to add time series with key [TimeSeriesLookupKey[SeriesNamespace=Incoming, "
                             "SeriesName=FractionLost]]"),
              1u);
    // The entry still leads to the first series; a duplicate never replaces what is registered.
    std::shared_ptr<ITimeSeries> found;
    EXPECT_TRUE(registry_->TryGetTimeSeries(key, &found));
    EXPECT_EQ(found, first);

    // Explicit disposal removes the entry just as destroying the handle does.
    firstHandle->Dispose();
    EXPECT_FALSE(registry_->TryGetTimeSeries(key, &found));
    // Removing a key that is no longer present logs a warning and doesn't throw.
    registry_->RemoveTimeSeries(key);
    EXPECT_EQ(warnings.Count("Unable to remove time series with key [TimeSeriesLookupKey[SeriesNamespace=Incoming, "
                             "SeriesName=FractionLost]]"),
              1u);
}

TEST_F(TimeSeriesRegistryTest, BuildsRefuseIncompleteDescriptions) {
    std::shared_ptr<ITimeSeries> series;
    // The description is complete, but its metric name differs from the key's. The build throws
    // before it sets the out parameter or registers anything, under either name.
    EXPECT_NE(ThrownMessage([&] {
                  FractionLostBuilder(root_).BuildTimeSeriesAndAddToRegistry(TimeSeriesLookupKey("", "Jitter"),
                                                                             &series);
              }).find("Metric name [FractionLost] should match the key name [Jitter]"),
              std::string::npos);
    EXPECT_FALSE(series);
    std::shared_ptr<ITimeSeries> found;
    EXPECT_FALSE(registry_->TryGetTimeSeries(TimeSeriesLookupKey("", "Jitter"), &found));
    EXPECT_FALSE(registry_->TryGetTimeSeries(TimeSeriesLookupKey("", "FractionLost"), &found));

    // Everything except the unit is set, which shows that the unit is mandatory too.
    TimeSeriesBuilder noUnit = root_.CreateTimeSeriesBuilder();
    noUnit.WithMetricType("FractionLost")
        .WithMonitoredResourceType("Stream")
        .WithMetricKind(MetricKind::GAUGE)
        .WithValueType(ValueType::INT64);
    EXPECT_NE(ThrownMessage([&] {
                  noUnit.BuildTimeSeries(std::make_shared<PointCollection>(MetricKind::GAUGE));
              }).find("Not all the necessary values were set to build a TimeSeries"),
              std::string::npos);
    TimeSeriesBuilder noKind = root_.CreateTimeSeriesBuilder();
    // Without a collection passed in, the builder has to create one for a particular kind, so the
    // missing kind is reported ahead of the other missing values.
    EXPECT_NE(ThrownMessage([&] { noKind.BuildTimeSeries(); }).find("MetricKind needs to be set to build a TimeSeries"),
              std::string::npos);
    // The metric type now matches the key, which rules out the name mismatch as the cause; the
    // values still missing are what the registering build complains about.
    noKind.WithMetricType("FractionLost");
    EXPECT_NE(ThrownMessage([&] {
                  noKind.BuildTimeSeriesAndAddToRegistry(TimeSeriesLookupKey("", "FractionLost"), &series);
              }).find("Not all the necessary values were set to build a TimeSeries"),
              std::string::npos);
}

TEST_F(TimeSeriesRegistryTest, CopyOfASeriesKeepsTheBuildersOwnLabels) {
    TimeSeriesBuilder original = root_.CreateTimeSeriesBuilder();
    original.WithMetricType("PacketsLost")
        .WithMonitoredResourceType("Stream")
        .WithMetricKind(MetricKind::CUMULATIVE)
        .WithValueType(ValueType::INT64)
        .WithUnitType(UnitType::count)
        .WithMonitoredResourceLabel("ssrc", "1")
        .AddPoint(pointFactory_.CreatePointBuilder()
                      .WithMetricKind(MetricKind::CUMULATIVE)
                      .WithIntegerStatsValue(7)
                      .BuildPoint());
    const auto source = original.BuildTimeSeries();

    TimeSeriesBuilder copy = root_.CreateTimeSeriesBuilder();
    // The builder's own ssrc label "2" wins over the source's "1". The unit behaves differently:
    // bytes is set here, but applying the source again below turns it back into count.
    copy.WithMonitoredResourceLabel("ssrc", "2").WithTimeSeries(source).WithUnitType(UnitType::bytes);
    copy.WithTimeSeries(source);
    const auto built = copy.BuildTimeSeries();
    // Labels come in key order, ssrc before unit, hence "2, count".
    EXPECT_EQ(Text(*built->GetMonitoredResource()), "MonitoredResource[Type=Stream, Labels=2, count]");
    EXPECT_EQ(built->GetMetricKind(), MetricKind::CUMULATIVE);
    // The source's point comes along with its description.
    EXPECT_EQ(ValueOf(*built), 7);

    // A build consumes the labels; the unit label comes back with the next build.
    const auto again = copy.BuildTimeSeries();
    EXPECT_EQ(Text(*again->GetMonitoredResource()), "MonitoredResource[Type=Stream, Labels=count]");
}

TEST_F(TimeSeriesRegistryTest, ThrottledBuildStoresItsInitialPointsUnthrottled) {
    TimeSeriesBuilder builder = FractionLostBuilder(root_);
    // Both initial points go in at the same clock time. Had they passed through the throttle, the
    // second would have been refused and the value would be 1.
    builder.WithMinDurationBetweenPointAdds(std::chrono::microseconds(500000))
        .AddPoint(IntegerPoint(1))
        .AddPoint(IntegerPoint(2));
    const auto series = builder.BuildTimeSeries();
    EXPECT_EQ(ValueOf(*series), 2);
    // The initial points don't start the waiting period either, so point 3 is accepted. It does
    // start it, and as the clock never moves, point 4 is refused.
    EXPECT_TRUE(series->CanAddPoint());
    series->AddPoint(IntegerPoint(3));
    EXPECT_EQ(ValueOf(*series), 3);
    series->AddPoint(IntegerPoint(4));
    EXPECT_EQ(ValueOf(*series), 3);
}

TEST_F(TimeSeriesRegistryTest, HandleReleasedOnAnotherThreadRemovesOnTheRegistrysDispatcher) {
    const auto dispatcher = services_.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
        16, "Statistics", threading::ProducerConsumerOverflowPolicy::Fail, true);
    const auto registry = CreateRegistry(dispatcher);
    const TimeSeriesBuilderFactory factory(clock_, registry, "");
    const TimeSeriesLookupKey key("Outgoing", "FractionLost");

    // Runs a function on the dispatcher and blocks until its result is there, which is what makes
    // capturing locals by reference workable. The function has to return a value, since the result
    // is handed to set_value; move-only results such as the handle are fine.
    auto onDispatcher = [&](auto function) {
        std::promise<decltype(function())> done;
        dispatcher->Post([&] { done.set_value(function()); }, "test");
        return done.get_future().get();
    };
    // Registration happens on the registry's dispatcher, and only the handle is brought back to
    // the test's thread.
    std::unique_ptr<disposable::IDisposable> handle = onDispatcher([&] {
        std::shared_ptr<ITimeSeries> series;
        return FractionLostBuilder(factory).BuildTimeSeriesAndAddToRegistry(key, &series);
    });
    ASSERT_TRUE(handle);
    // Releasing the handle here merely hands the removal over to the dispatcher, so the entry may
    // still exist right afterwards. Hence the polling, with each lookup made on the dispatcher as
    // well.
    handle.reset();
    EXPECT_TRUE(tavrin::test::WaitUntil([&] {
        return onDispatcher([&] {
            std::shared_ptr<ITimeSeries> found;
            return !registry->TryGetTimeSeries(key, &found);
        });
    }));
}

}  // namespace
}  // namespace statistics
}  // namespace tavrin
