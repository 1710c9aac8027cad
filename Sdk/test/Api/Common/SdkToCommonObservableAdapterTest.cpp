/*
 * Tests the adapter that presents an SDK property as a common observable. The fixture builds the
 * factory and a property starting at "first"; each test then creates an adapter, subscribes
 * through it and changes the property directly. What arrives is compared with the values set,
 * including after a subscription has ended.
 */
#include "Api/Common/SdkToCommonObservableAdapterFactory.h"
#include "Sdk/Api/Common/HotObservableProperty.h"

#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {
namespace {

using tavrin::common::RequestStatus;

class SdkToCommonObservableAdapterTest : public ::testing::Test {
protected:
    // Everything the subscriber is told, in order.
    observable::Subscriber<std::string, RequestStatus> Recorder() {
        // Completion and errors go into the same list as values, so an unexpected ending would
        // make the comparison fail.
        return observable::Subscriber<std::string, RequestStatus>(
            [this](const std::string& value) { events_.push_back(value); }, [this] { events_.push_back("completed"); },
            [this](const RequestStatus&) { events_.push_back("error"); });
    }

    // Members are initialized in declaration order: the utilities need the disposables, and the
    // factory needs both.
    std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<const observable::ObservableUtilities> utilities_ =
        std::make_shared<const observable::ObservableUtilities>(disposables_);
    SdkToCommonObservableAdapterFactory factory_{disposables_, utilities_};
    std::shared_ptr<HotObservableProperty<std::string>> property_ =
        HotObservableProperty<std::string>::CreateHotObservableProperty("first");
    std::vector<std::string> events_;
};

TEST_F(SdkToCommonObservableAdapterTest, PassesOnEveryChangeUntilDisposedAndNeverEnds) {
    const auto adapter = factory_.CreateAdapter<std::string>(property_);
    auto subscription = adapter->Subscribe(Recorder());
    property_->SetValue("second");
    property_->SetValue("third");
    // Ends the forwarding without reporting completion, as the recorded events show.
    subscription->Dispose();
    property_->SetValue("after disposal");
    EXPECT_EQ(events_, std::vector<std::string>({"first", "second", "third"}));

    // A later subscription listens on its own, from the current value on.
    auto again = adapter->Subscribe(Recorder());
    // This value was set while nobody was subscribed, so it comes from the replay of the current
    // value.
    EXPECT_EQ(events_.back(), "after disposal");
    // Destroying the subscription is enough to end it, without calling Dispose.
    again.reset();
    property_->SetValue("unheard");
    EXPECT_EQ(events_.back(), "after disposal");
}

TEST_F(SdkToCommonObservableAdapterTest, OperatorsAreBuiltWithTheFactorysUtilities) {
    const auto adapter = factory_.CreateAdapter<std::string>(property_);
    EXPECT_EQ(adapter->GetUtilities(), utilities_);
    std::vector<size_t> lengths;
    auto subscription = adapter->Map<size_t>([](const std::string& value) { return value.size(); })
                            ->Subscribe(observable::Subscriber<size_t, RequestStatus>(
                                [&lengths](const size_t& length) { lengths.push_back(length); }));
    property_->SetValue("fourth");
    // "first" has 5 characters and "fourth" has 6, so the mapping applies to the replayed value as
    // well as to later ones.
    EXPECT_EQ(lengths, std::vector<size_t>({5, 6}));
}

}  // namespace
}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
