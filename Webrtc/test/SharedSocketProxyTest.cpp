#include "SharedSocketTestConnection.h"

#include "Common/Threading/FutureStatus.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/IUniqueFuture.h"

#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;

std::string Printed(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

// Each share ends once, on its own Close: a second Close of one connection cannot close the socket
// under the other.
TEST(SharedSocketProxyTest, EachShareClosesOnceAndTheLastClosesTheSocket) {
    SharedSocketServices s;
    const auto first = s.proxy->CreateSharedSocketDecorator();
    const auto second = s.proxy->CreateSharedSocketDecorator();
    EXPECT_EQ(s.proxy->GetDecoratorCount(), 2);
    EXPECT_EQ(Printed(*s.proxy), "SharedSocketProxy[decoratorCount=2, FakeSocket[SocketId[type=udp, port=5000]]]");
    tavrin::test::CapturingLogSink sink;
    first->Close();
    s.proxy->Close(first->GetKey());
    s.proxy->Close(nullptr);
    EXPECT_EQ(s.proxy->GetDecoratorCount(), 1);
    EXPECT_EQ(s.socket->closes, 0);
    EXPECT_TRUE(sink.Contains("Decreasing count SharedSocketProxy[decoratorCount=1"));
    second->Close();
    EXPECT_EQ(s.socket->closes, 1);
    EXPECT_TRUE(sink.Contains("Decreasing count and closing SharedSocketProxy[decoratorCount=0"));
}

TEST(SharedSocketProxyTest, ReadingStopsOnlyWhenNoShareReads) {
    SharedSocketServices s;
    const auto first = s.proxy->CreateSharedSocketDecorator();
    const auto second = s.proxy->CreateSharedSocketDecorator();
    first->StartReading();
    second->StartReading();
    EXPECT_EQ(s.socket->startReadings, 2);
    bool answered = false;
    first->StopReading([&](bool stopped, const std::shared_ptr<network::ISocket>&) { answered = stopped; });
    EXPECT_TRUE(answered);
    EXPECT_EQ(s.socket->stopReadings, 0) << "the other share still reads";
    second->StopReading(nullptr);
    EXPECT_EQ(s.socket->stopReadings, 1);
}

// Reads reach the demultiplexer once each and through it the bound share; events reach every share.
TEST(SharedSocketProxyTest, ReadsGoThroughTheDemultiplexerAndEventsToEveryShare) {
    SharedSocketServices s;
    SharedSocketTestConnection a{s, "AAAAAAAAAAAAAAAA", "passwordA"};
    SharedSocketTestConnection b{s, "BBBBBBBBBBBBBBBB", "passwordB"};
    const Bytes request = s.BindingRequest("BBBBBBBBBBBBBBBB:remote", "passwordB");
    EXPECT_TRUE(s.socket->TriggerRead(request, Pair(6000)));
    EXPECT_TRUE(s.socket->TriggerRead({0x80, 0x60, 0, 1}, Pair(6000)));
    EXPECT_EQ(b.ReadCount(), 2u);
    EXPECT_EQ(a.ReadCount(), 0u);

    int errors = 0;
    int closes = 0;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    for (const auto& decorator : {a.decorator, b.decorator}) {
        registrations.push_back(
            decorator->RegisterErrorEventHandler([&, decorator](const int& code, const std::string& message,
                                                                const std::shared_ptr<network::ISocket>& socket) {
                errors += code == 104 && message == "reset" && socket == decorator ? 1 : 0;
                return true;
            }));
        registrations.push_back(decorator->RegisterClosedEventHandler([&](const std::shared_ptr<network::ISocket>&) {
            ++closes;
            return true;
        }));
    }
    s.socket->TriggerError(104, "reset");
    s.socket->TriggerClosed();
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(closes, 2);
}

TEST(SharedSocketProxyTest, DestroyingTheProxyClosesTheSocketAndResolvesItsFuture) {
    SharedSocketServices s;
    auto decorator = s.proxy->CreateSharedSocketDecorator();
    const auto future = s.proxy->GetDestructionFuture();
    decorator.reset();
    s.proxy.reset();
    EXPECT_EQ(s.socket->closes, 1) << "closed although a share was never closed";
    EXPECT_EQ(future->WaitFor(0us), threading::FutureStatus::Timeout) << "resolved on the socket's dispatcher";
    s.socket->dispatcher.RunAll();
    EXPECT_EQ(future->WaitFor(0us), threading::FutureStatus::Ready);
}

// The last share's destruction waits for the real socket object; earlier ones resolve at once.
TEST(SharedSocketProxyTest, DestructionPromiseOfTheLastShareWaitsForTheSocket) {
    SharedSocketServices s;
    auto socketGone = s.threading.futureFactory->CreatePromise<void>("socket");
    std::shared_ptr<threading::IFuture<void>> socketGoneFuture = socketGone->GetFuture()->Share();
    auto proxy = SharedSocketProxy::CreateSharedSocketProxy(
        s.socket, socketGoneFuture, s.demultiplexer, s.decoratorFactory, s.threading.futureFactory,
        s.threading.eventHandlerFactory, s.threading.threadFactory, s.logger);
    const auto early = s.threading.futureFactory->CreatePromise<void>("early");
    auto earlyFuture = early->GetFuture();
    auto share = proxy->CreateSharedSocketDecorator();
    proxy->ResolveDestructionPromise(share->GetKey(), early);
    EXPECT_EQ(earlyFuture->WaitFor(0us), threading::FutureStatus::Ready);

    share->Close();
    const auto late = s.threading.futureFactory->CreatePromise<void>("late");
    auto lateFuture = late->GetFuture();
    proxy->ResolveDestructionPromise(share->GetKey(), late);
    EXPECT_EQ(lateFuture->WaitFor(20ms), threading::FutureStatus::Timeout);
    socketGone->Resolve();
    EXPECT_EQ(lateFuture->WaitFor(5s), threading::FutureStatus::Ready);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
