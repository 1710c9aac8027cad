/*
 * Checks a room service that wraps another one and passes calls through to it. The fake inner
 * service logs each request as text and stores the callback instead of answering, so a test
 * decides when the answers come, even after the decorator is gone. The fixture builds decorators
 * over one shared inner service and collects the ids they report on destruction. A test calls the
 * decorator, makes the inner service answer, and then compares what reached the caller with what
 * the inner service sent.
 */
#include "Api/Express/ExpressRoomService.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using tavrin::common::RequestStatus;

// Keeps the callbacks it is given, for the test to answer.
class PendingRoomService : public tavrin::room::RoomService {
public:
    std::shared_ptr<tavrin::room::Member> GetSelf() const override { return nullptr; }
    std::shared_ptr<tavrin::room::Member> GetReconciledSelf() const override { return nullptr; }
    std::shared_ptr<tavrin::common::Observable<std::shared_ptr<tavrin::room::Room>>> GetObservableActiveRoom()
        const override {
        return nullptr;
    }
    void GetRoomInfo(const std::string& roomId, const std::string& alias,
                     const GetRoomInfoCallback& callback) override {
        // The slash is written even when one part is empty, so the log shows which argument was
        // given: id "r1" with an empty alias gives "info:r1/", and an empty id with alias "alias"
        // gives "join:/alias" in JoinRoom.
        requests.push_back("info:" + roomId + "/" + alias);
        roomCallbacks.push_back(callback);
    }
    void CreateRoom(const std::shared_ptr<const tavrin::room::RoomOptions>&,
                    const CreateRoomCallback& callback) override {
        requests.push_back("create");
        roomCallbacks.push_back(callback);
    }
    void JoinRoom(const std::string& roomId, const std::string& alias, const JoinRoomCallback& callback) override {
        requests.push_back("join:" + roomId + "/" + alias);
        roomCallbacks.push_back(callback);
    }
    void LeaveRoom(const LeaveRoomCallback& callback) override {
        requests.push_back("leave");
        statusCallbacks.push_back(callback);
    }
    void DestroyRoom(const DestroyRoomCallback& callback) override {
        requests.push_back("destroy");
        statusCallbacks.push_back(callback);
    }
    std::shared_ptr<tavrin::room::Stream> CreateStream(const std::string&, const tavrin::room::StreamType&,
                                                       const tavrin::room::TrackState&,
                                                       const tavrin::room::TrackState&) override {
        return nullptr;
    }

    // Answers the room callbacks first and the status callbacks after them, whatever order the
    // requests came in. The callbacks are not removed, so a second call would answer them again. A
    // caller passes the inner service as self, which is the value the decorator has to replace.
    void AnswerAll(const std::shared_ptr<tavrin::room::RoomService>& self) {
        for (const auto& callback : roomCallbacks) {
            callback(self, RequestStatus::kConflict, nullptr);
        }
        for (const auto& callback : statusCallbacks) {
            callback(self, RequestStatus::kConflict);
        }
    }

    std::vector<std::string> requests;
    // Takes the callbacks of GetRoomInfo, CreateRoom and JoinRoom alike, so the three types must
    // stay convertible to this one.
    std::vector<GetRoomInfoCallback> roomCallbacks;
    // Shared by LeaveRoom and DestroyRoom, whose callbacks get a status but no room.
    std::vector<LeaveRoomCallback> statusCallbacks;
};

class ExpressRoomServiceTest : public ::testing::Test {
protected:
    // The lambda writes to the fixture through this, so a decorator must not outlive the test. The
    // tests keep theirs in local variables, which go before the fixture does.
    std::shared_ptr<api::express::ExpressRoomService> Decorate(uint64_t id) {
        return std::make_shared<api::express::ExpressRoomService>(
            inner_, std::make_shared<const disposable::DisposableFactory>(), id,
            [this](uint64_t goneId) { gone_.push_back(goneId); });
    }

    // The fixture is an owner too, so the inner service survives a decorator unless the test
    // resets this pointer first.
    std::shared_ptr<PendingRoomService> inner_ = std::make_shared<PendingRoomService>();
    std::vector<uint64_t> gone_;
};

// Every asynchronous answer reaches the caller with the decorator as its room service, status unchanged.
TEST_F(ExpressRoomServiceTest, AnswersCarryTheDecoratorInPlaceOfTheInnerService) {
    const auto decorator = Decorate(7);
    std::vector<std::pair<std::shared_ptr<tavrin::room::RoomService>, RequestStatus>> answers;
    const auto onRoom = [&answers](const std::shared_ptr<tavrin::room::RoomService>& service,
                                   const RequestStatus& status, const std::shared_ptr<tavrin::room::Room>&) {
        answers.emplace_back(service, status);
    };
    const auto onStatus = [&answers](const std::shared_ptr<tavrin::room::RoomService>& service,
                                     const RequestStatus& status) { answers.emplace_back(service, status); };
    decorator->GetRoomInfo("r1", "", onRoom);
    decorator->CreateRoom(nullptr, onRoom);
    decorator->JoinRoom("", "alias", onRoom);
    decorator->LeaveRoom(onStatus);
    decorator->DestroyRoom(onStatus);
    // Checked before any answer is given: the decorator must have forwarded each call already, in
    // call order and with its arguments unchanged.
    EXPECT_EQ(inner_->requests, (std::vector<std::string>{"info:r1/", "create", "join:/alias", "leave", "destroy"}));
    inner_->AnswerAll(inner_);
    // Three room answers and two status answers. The assertion ends the test here on a mismatch,
    // since the loop below would pass over an empty list.
    ASSERT_EQ(answers.size(), 5u);
    for (const auto& answer : answers) {
        EXPECT_EQ(answer.first.get(), decorator.get());
        EXPECT_EQ(answer.second, RequestStatus::kConflict);
    }
    EXPECT_EQ(decorator->GetInner().get(), inner_.get());
    EXPECT_EQ(decorator->GetId(), 7u);
}

TEST_F(ExpressRoomServiceTest, AnAnswerAfterTheDecoratorWentIsDropped) {
    auto decorator = Decorate(1);
    int answers = 0;
    decorator->LeaveRoom(
        [&answers](const std::shared_ptr<tavrin::room::RoomService>&, const RequestStatus&) { ++answers; });
    decorator->JoinRoom("r1", "",
                        [&answers](const std::shared_ptr<tavrin::room::RoomService>&, const RequestStatus&,
                                   const std::shared_ptr<tavrin::room::Room>&) { ++answers; });
    // The inner service stays alive through the fixture and still holds both callbacks, so
    // AnswerAll really runs them with no decorator behind them.
    decorator.reset();
    inner_->AnswerAll(inner_);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(gone_, std::vector<uint64_t>{1});
}

// Destruction: the callback with the id first, then the subscriptions, then the inner service.
TEST_F(ExpressRoomServiceTest, DestructionReportsTheIdThenDisposesThenReleasesTheInnerService) {
    auto decorator = Decorate(3);
    const std::weak_ptr<PendingRoomService> weakInner = inner_;
    // From here the decorator holds the only strong reference, so the weak pointer expires exactly
    // when the decorator lets go.
    inner_.reset();
    std::vector<std::string> order;
    for (const char* name : {"first", "second"}) {
        // The subscriptions are disposed in reverse order of adding, which is why "second" is
        // expected ahead of "first".
        decorator->GetDisposables().AddDisposable(
            disposable::DisposableFactory().CreateAllDisposable([this, &order, weakInner, name] {
                // Runs while the decorator is being destroyed: the id must have been reported by
                // now, and the inner service must still exist.
                EXPECT_EQ(gone_, std::vector<uint64_t>{3});
                EXPECT_FALSE(weakInner.expired());
                order.emplace_back(name);
            }));
    }
    decorator.reset();
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    EXPECT_TRUE(weakInner.expired());
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
