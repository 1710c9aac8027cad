/*
 * Tests that a resolve request is reported once, whether it ends by a result, an error, a timeout,
 * a close or the release of the resolver. Requests go through a real resolver on a loop thread,
 * but the host lookups beneath it are parked in a shared store until a test completes them or the
 * resolver cancels them. Each request's callbacks write to an outcome object that the test thread
 * polls. The last test uses the system's own lookup through a server instead.
 */
#include "Common/Environment/WorkFactory.h"
#include "Common/Network/IResolver.h"
#include "Common/Network/ResolverFactory.h"
#include "Environment/IoService.h"
#include "Environment/Work.h"
#include "Network/NotifyOnDestructionResolverDecorator.h"
#include "NetworkTestServices.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrin {
namespace network {
namespace {

using namespace std::chrono_literals;

// Far longer than these tests should take, so a request given this limit ends for some other
// reason than its timer.
constexpr auto kLong = std::chrono::microseconds(std::chrono::seconds(30));

// Lookups that end only when the test completes them (or the resolver cancels them): a resolver
// as slow as the test wants.
class ControlledLookups {
public:
    // Holds nothing but the shared store, so the test can still reach parked handlers after the
    // resolver has let go of this object.
    class Lookup : public IHostNameLookup {
    public:
        explicit Lookup(std::shared_ptr<ControlledLookups> control) : control_(std::move(control)) {}
        void AsyncResolve(const std::string& hostName, HandlerType&& handler) override {
            std::lock_guard<std::mutex> lock(control_->mutex_);
            control_->pending_.emplace_back(hostName, std::move(handler));
        }
        // Ends all lookups parked in the shared store, whichever Lookup object they came through.
        void Cancel() override { control_->CompleteAll(boost::asio::error::operation_aborted); }

    private:
        const std::shared_ptr<ControlledLookups> control_;
    };

    size_t PendingCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return pending_.size();
    }

    // Completes the first pending lookup of the host.
    bool Complete(const std::string& host, const boost::system::error_code& error,
                  const std::vector<std::string>& addresses = {}) {
        // The handler is moved out under the lock but called after it is released: it may start or
        // cancel a lookup, which would lock the same non-recursive mutex again.
        IHostNameLookup::HandlerType handler;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto entry = pending_.begin(); entry != pending_.end(); ++entry) {
                if (entry->first == host) {
                    handler = std::move(entry->second);
                    pending_.erase(entry);
                    break;
                }
            }
        }
        // No parked lookup for this host, either because it has not arrived yet or because it was
        // already completed or cancelled.
        if (!handler) {
            return false;
        }
        std::vector<boost::asio::ip::address> parsed;
        for (const auto& text : addresses) {
            // make_address throws on malformed text, so the addresses given must be valid
            // literals.
            parsed.push_back(boost::asio::ip::make_address(text));
        }
        handler(error, parsed);
        return true;
    }

    void CompleteAll(const boost::system::error_code& error) {
        std::vector<std::pair<std::string, IHostNameLookup::HandlerType>> pending;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Takes the whole list in one step, so each handler is called once even if Cancel and
            // the test get here together, and lookups started by a handler go into the new, empty
            // list.
            pending.swap(pending_);
        }
        for (auto& entry : pending) {
            entry.second(error, {});
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, IHostNameLookup::HandlerType>> pending_;
};

// What one request's callbacks reported.
struct Outcome {
    // Guards the fields below, since callbacks may run on the loop thread while the test thread
    // polls.
    std::mutex mutex;
    // Counts successes and errors together, so a value of 1 means that the request ended exactly
    // once.
    int calls = 0;
    std::vector<std::string> addresses;
    std::string error;

    IResolver::SuccessCallbackType Success() {
        // Captures this, so the outcome has to stay in place and alive until its request can no
        // longer call back.
        return [this](const std::vector<std::shared_ptr<IpAddress>>& result) {
            std::lock_guard<std::mutex> lock(mutex);
            ++calls;
            for (const auto& address : result) {
                addresses.push_back(address->ToString());
            }
        };
    }
    IResolver::ErrorCallbackType Error() {
        return [this](const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            ++calls;
            error = text;
        };
    }
    int Calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    std::string ErrorText() {
        std::lock_guard<std::mutex> lock(mutex);
        return error;
    }
};

class ResolverTest : public ::testing::Test {
protected:
    ResolverTest() {
        // Started in the constructor body, when all members, the resolver included, have been
        // initialised. The thread holds its own reference to the loop.
        loop_ = std::thread([ioService = ioService_] { ioService->Run(); });
    }
    ~ResolverTest() override {
        // The order matters: the resolver goes while the loop still runs, then the work object
        // that keeps Run from returning, and only then the join, which would otherwise wait
        // forever.
        resolver_.reset();
        work_.reset();
        loop_.join();
    }

    test::NetworkTestServices services_;
    std::shared_ptr<environment::IoService> ioService_ = std::make_shared<environment::IoService>(1, true);
    // Keeps the loop running while it is idle; without it Run could return before the first
    // request arrives.
    std::shared_ptr<environment::Work> work_ = environment::WorkFactory().CreateWork(ioService_);
    std::thread loop_;
    std::shared_ptr<ControlledLookups> lookups_ = std::make_shared<ControlledLookups>();
    // Uses services_ and lookups_, so it has to be declared after both.
    ResolverFactory factory_{services_.timerFactory,
                             services_.timerManagerFactory,
                             services_.strandFactory,
                             services_.threadFactory,
                             services_.disposableFactory,
                             services_.eventHandlerFactory,
                             [lookups = lookups_](const std::shared_ptr<environment::IoService>&) {
                                 // Each lookup object made here shares the one store, so the test
                                 // can complete requests without knowing which object took them.
                                 return std::make_unique<ControlledLookups::Lookup>(lookups);
                             }};
    std::shared_ptr<IResolver> resolver_ = factory_.CreateResolver(ioService_);
};

TEST_F(ResolverTest, EachLookupEndsInItsOwnOutcome) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    struct Case {
        const char* host;
        boost::system::error_code error;
        std::vector<std::string> addresses;
        std::vector<std::string> expectedAddresses;
        std::string expectedError;
    };
    const std::vector<Case> cases = {
        {"both.example", {}, {"192.0.2.1", "2001:db8::1", "192.0.2.1"}, {"192.0.2.1", "2001:db8::1", "192.0.2.1"}, ""},
        {"nothing.example", {}, {}, {}, "Unable to find any addresses to resolve for [nothing.example]"},
        {"missing.example",
         boost::asio::error::host_not_found,
         {},
         {},
         "Asio Error [" + boost::system::error_code(boost::asio::error::host_not_found).message() +
             "] trying to resolve [missing.example]"},
    };
    // Sized once, because an Outcome holds a mutex and cannot be moved, and because the callbacks
    // keep pointers to the elements.
    std::vector<Outcome> outcomes(cases.size());
    for (size_t index = 0; index < cases.size(); ++index) {
        resolver_->Resolve(cases[index].host, kLong, outcomes[index].Success(), outcomes[index].Error());
    }
    // Complete returns false for a lookup that has not been parked yet, so the test first waits
    // until all three are there.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return lookups_->PendingCount() == cases.size(); }));
    for (size_t index = 0; index < cases.size(); ++index) {
        ASSERT_TRUE(lookups_->Complete(cases[index].host, cases[index].error, cases[index].addresses));
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return outcomes[index].Calls() == 1; })) << cases[index].host;
        // Read without the lock: the callback fills the addresses under the same lock as the
        // count, so once Calls() has returned 1 they are complete.
        EXPECT_EQ(outcomes[index].addresses, cases[index].expectedAddresses) << cases[index].host;
        EXPECT_EQ(outcomes[index].ErrorText(), cases[index].expectedError) << cases[index].host;
    }
}

TEST_F(ResolverTest, TimeOutEndsOnlyItsOwnRequest) {
    Outcome slow;
    Outcome patient;
    // Its lookup is left parked, so only the 20 ms timer can end this request.
    resolver_->Resolve("slow.example", 20ms, slow.Success(), slow.Error());
    resolver_->Resolve("patient.example", kLong, patient.Success(), patient.Error());

    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return slow.Calls() == 1; }));
    EXPECT_EQ(slow.ErrorText(), "Timeout trying to resolve");

    // The other request still gets its lookup's result; the timed-out lookup's late result is ignored.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return lookups_->PendingCount() == 2; }));
    ASSERT_TRUE(lookups_->Complete("patient.example", {}, {"192.0.2.7"}));
    // Complete still returns true, which shows that the timeout left the lookup parked and that
    // its result really arrives late.
    ASSERT_TRUE(lookups_->Complete("slow.example", {}, {"192.0.2.8"}));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return patient.Calls() == 1; }));
    EXPECT_EQ(patient.addresses, std::vector<std::string>{"192.0.2.7"});
    // Gives a wrongly delivered late result time to show up before the count is checked again.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(slow.Calls(), 1);
}

TEST_F(ResolverTest, CloseEndsEveryPendingRequestOnceAndIgnoresLaterOnes) {
    Outcome first;
    Outcome second;
    resolver_->Resolve("first.example", kLong, first.Success(), first.Error());
    resolver_->Resolve("second.example", kLong, second.Success(), second.Error());
    std::atomic<int> closedEvents{0};
    std::shared_ptr<IResolver> seen;
    resolver_->AddDisposable(resolver_->RegisterClosedEventHandler([&](const std::shared_ptr<IResolver>& closed) {
        seen = closed;
        ++closedEvents;
        return true;
    }));

    // Closed twice to check that the second call raises no further event and reports no request
    // again.
    resolver_->Close();
    resolver_->Close();

    // Checked without waiting, so the event and the errors have to be delivered before Close
    // returns.
    EXPECT_EQ(closedEvents.load(), 1);
    EXPECT_EQ(seen, resolver_);
    EXPECT_EQ(first.Calls(), 1);
    EXPECT_EQ(first.ErrorText(), "Resolver was stopped trying to resolve [first.example]");
    EXPECT_EQ(second.ErrorText(), "Resolver was stopped trying to resolve [second.example]");

    Outcome late;
    // After the close a request is dropped silently: neither its success nor its error callback
    // runs.
    resolver_->Resolve("late.example", kLong, late.Success(), late.Error());
    // Waits for the close to clear the parked lookups, which also shows that the late request left
    // none behind.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return lookups_->PendingCount() == 0; }));
    EXPECT_EQ(late.Calls(), 0);
    EXPECT_EQ(first.Calls(), 1);
    EXPECT_EQ(resolver_->Stop()->WaitFor(std::chrono::seconds(10)), threading::FutureStatus::Ready);
}

TEST_F(ResolverTest, ReleasingTheResolverEndsItsPendingRequests) {
    Outcome pending;
    resolver_->Resolve("pending.example", kLong, pending.Success(), pending.Error());
    // Drops the fixture's reference, the only one this test holds; the error has to be reported
    // before reset returns, as the next line does not wait.
    resolver_.reset();
    EXPECT_EQ(pending.Calls(), 1);
    EXPECT_EQ(pending.ErrorText(), "Resolver went out of scope trying to resolve [pending.example]");
    // Completes whatever is still parked, without an error, to check that a result after the
    // release does not reach the callbacks.
    lookups_->CompleteAll({});
    EXPECT_EQ(pending.Calls(), 1);
}

TEST_F(ResolverTest, DecoratorReportsItselfAndCompletesItsFutureAfterRelease) {
    auto decorator = NotifyOnDestructionResolverDecorator::CreateNotifyOnDestructionResolverDecorator(
        resolver_, services_.futureFactory, services_.eventHandlerFactory);
    std::ostringstream printed;
    decorator->Print(&printed);
    EXPECT_EQ(printed.str(), "NotifyOnDestructionResolverDecorator[Resolver[]]");
    EXPECT_EQ(decorator->Unwrap(), resolver_);

    std::shared_ptr<IResolver> seen;
    // The listener keeps a strong reference to whatever it is given, which matters for the release
    // further down.
    const auto registration = decorator->RegisterClosedEventHandler([&](const std::shared_ptr<IResolver>& closed) {
        seen = closed;
        return true;
    });
    Outcome pending;
    decorator->Resolve("pending.example", kLong, pending.Success(), pending.Error());
    // Taken while the decorator exists, because the future has to be waited on after it is gone.
    const auto destroyed = decorator->GetDestructionFuture();
    resolver_->Close();
    // Listeners on the decorator receive the decorator itself, although it was the inner resolver
    // that was closed.
    EXPECT_EQ(seen, decorator);
    EXPECT_EQ(pending.Calls(), 1);
    // This reference would keep the decorator alive and the future from completing.
    seen.reset();
    resolver_.reset();
    // Closing the resolver and dropping the fixture's reference are not enough: the future stays
    // pending while the decorator is held.
    EXPECT_EQ(destroyed->WaitFor(std::chrono::milliseconds(10)), threading::FutureStatus::Timeout);
    decorator.reset();
    EXPECT_EQ(destroyed->WaitFor(std::chrono::seconds(10)), threading::FutureStatus::Ready);
}

// The system resolver through a server: the loopback name resolves.
TEST(ServerResolverTest, LocalhostResolvesThroughTheSystem) {
    test::NetworkTestServices services;
    const auto server = services.CreateServerFactory()->CreateServer(3u);
    server->Start();
    auto resolver = server->CreateResolver();
    Outcome outcome;
    resolver->Resolve("localhost", std::chrono::seconds(10), outcome.Success(), outcome.Error());
    // Waits longer than the 10 seconds given to the request, so a timeout shows up as an error
    // text instead of a failed wait.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return outcome.Calls() == 1; }, std::chrono::seconds(15)));
    EXPECT_EQ(outcome.ErrorText(), "");
    bool loopback = false;
    for (const auto& address : outcome.addresses) {
        // Either loopback address will do, since it depends on the host whether localhost gives
        // IPv4, IPv6 or both.
        loopback = loopback || address == "127.0.0.1" || address == "::1";
    }
    EXPECT_TRUE(loopback);
    // Collected while the resolver still exists, so that the wait below covers its destruction.
    const auto allGone = server->GetAllDestructionFutures();
    resolver.reset();
    EXPECT_EQ(allGone->WaitFor(std::chrono::seconds(10)), threading::FutureStatus::Ready);
    // Stopped only after the resolver is gone, so its destruction is completed by a running
    // server.
    server->Stop();
    server->WaitOnExit();
}

}  // namespace
}  // namespace network
}  // namespace tavrin
