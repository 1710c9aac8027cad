/*
 * Checks a property that makes its observable through a factory when the first subscriber arrives,
 * shares it among subscribers and drops it with the last subscription. The fixture's factory
 * counts its calls and keeps a weak pointer to the subject it made; the tests emit through that
 * pointer and tell from its expiry that the property has let go.
 */
#include "Sdk/Api/Common/ColdObservableProperty.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Observable/ObservableFactory.h"
#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tavrin::common::Disposable;
using tavrin::common::ObservableChange;
using tavrin::common::RequestStatus;
using tavrin::sdk::api::common::ColdObservableProperty;
using Subject = tavrin::observable::ISubject<std::string, RequestStatus>;

class ColdObservablePropertyTest : public ::testing::Test {
protected:
    ColdObservablePropertyTest() {
        property_ = std::make_shared<ColdObservableProperty<std::string>>([this] {
            ++factoryCalls_;
            auto subject = factory_->CreateSubject<std::string, RequestStatus>();
            // Held weakly, because a strong reference here would keep the subject alive and hide
            // its release by the property.
            subject_ = subject;
            return subject;
        });
    }

    // The vector is captured by reference, so it must outlive the returned subscription; the tests
    // declare it first.
    std::unique_ptr<Disposable> Subscribe(std::vector<std::string>& into) {
        return property_->Subscribe(
            [&into](const ObservableChange<std::string>& change) { into.push_back(change.value); });
    }

    std::shared_ptr<const tavrin::disposable::DisposableFactory> disposables_ =
        std::make_shared<const tavrin::disposable::DisposableFactory>();
    std::shared_ptr<tavrin::observable::ObservableFactory> factory_ =
        std::make_shared<tavrin::observable::ObservableFactory>(
            std::make_shared<tavrin::observable::ObservableUtilities>(disposables_), disposables_);
    std::weak_ptr<Subject> subject_;
    int factoryCalls_ = 0;
    std::shared_ptr<ColdObservableProperty<std::string>> property_;
};

TEST_F(ColdObservablePropertyTest, SubscribersShareOneObservableWhileTheyLast) {
    std::vector<std::string> first;
    std::vector<std::string> second;
    auto a = Subscribe(first);
    // lock() gives a subject only while somebody is subscribed, so emitting needs a live
    // subscription.
    subject_.lock()->OnNext("x");
    auto b = Subscribe(second);
    EXPECT_EQ(factoryCalls_, 1);
    subject_.lock()->OnNext("y");
    EXPECT_EQ(first, std::vector<std::string>({"x", "y"}));
    EXPECT_EQ(second, std::vector<std::string>({"y"})) << "no replay";
    a.reset();
    subject_.lock()->OnNext("z");
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second, std::vector<std::string>({"y", "z"}));
    b.reset();
    EXPECT_TRUE(subject_.expired()) << "the last subscription released the observable";
    std::vector<std::string> third;
    // A subscriber after the release causes a second factory call, so the property can be used
    // again.
    const auto c = Subscribe(third);
    EXPECT_EQ(factoryCalls_, 2);
}

TEST_F(ColdObservablePropertyTest, ErrorsAndCompletionReachNobody) {
    std::vector<std::string> received;
    const auto a = Subscribe(received);
    // The error ends the subject, so the value sent after it is not delivered either, and the
    // subscriber is told of neither.
    subject_.lock()->OnError(RequestStatus::kFailed);
    subject_.lock()->OnNext("late");
    EXPECT_TRUE(received.empty());
}

TEST_F(ColdObservablePropertyTest, HoldsNoValueAndRefusesSynchronousAccess) {
    EXPECT_FALSE(property_->HasValue());
    EXPECT_EQ(property_->GetValueOrDefault(), "");
    // Turns a call into the text of its exception, so that a call which throws nothing fails the
    // search below with a readable result.
    const auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const tavrin::system::TavrinException& exception) {
            return std::string(exception.what());
        }
        return std::string("no exception");
    };
    EXPECT_NE(message([this] {
                  property_->GetValue();
              }).find("ColdObservableProperty does not support synchronous GetValue()"),
              std::string::npos);
    EXPECT_NE(message([this] {
                  property_->SetValue("v");
              }).find("ColdObservableProperty does not support synchronous SetValue()"),
              std::string::npos);
    EXPECT_EQ(factoryCalls_, 0) << "nothing is made before the first subscription";
}

TEST_F(ColdObservablePropertyTest, AThrowingCallbackIsLoggedAndTheOthersStillReceiveTheValue) {
    tavrin::test::CapturingLogSink log;
    // Subscribed ahead of the recording subscriber, to show that its exception does not cut off
    // the others.
    const auto throwing = property_->Subscribe(
        [](const ObservableChange<std::string>&) { throw std::runtime_error("cold subscriber broke"); });
    std::vector<std::string> received;
    const auto a = Subscribe(received);
    subject_.lock()->OnNext("x");
    // A second value proves that the other subscription survives the first failure.
    subject_.lock()->OnNext("y");
    EXPECT_EQ(received, std::vector<std::string>({"x", "y"}));
    EXPECT_TRUE(log.Contains("Subscriber of an observable property failed [cold subscriber broke]"));
}

}  // namespace
