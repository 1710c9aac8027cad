/*
 * Provides the helpers for Room Express tests: thread-safe recorders for callback results and
 * member lists, and a fixture that builds Room Express objects on new sessions of the backend.
 * Callbacks append to a recorder under its mutex while the test thread waits on it, which turns
 * asynchronous create and join calls into blocking helpers. The fixture keeps a strong reference
 * to each object it makes, and at teardown lets go of the Room Express objects before the Express
 * objects they were built on.
 */
#pragma once

#include "Api/Authentication/AdminApi.h"
#include "Api/Authentication/AuthenticationService.h"
#include "Api/Express/ExpressStreamMonitorFactory.h"
#include "Api/Express/JoinRoomOptionsBuilder.h"
#include "Api/Express/KovraExpress.h"
#include "Api/Express/MonitoredExpressSubscriberFactory.h"
#include "Api/Express/RoomExpress.h"
#include "Api/Express/WildcardTokenGeneratorFactory.h"
#include "Api/Room/RoomOptions.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/Room.h"

#include "../Api/Kovra/Session/SessionFixture.h"
#include "Common/Logging/Logger.h"
#include "RoomKnobs.h"
#include "SdkTest/SessionExpressOverSession.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// What the callbacks of one Room Express call received, with the thread each ran on.
template <typename Value>
class RoomExpressOutcomes {
public:
    struct Outcome {
        tavrin::common::RequestStatus status;
        Value value;
        std::string thread;
    };

    void Record(tavrin::common::RequestStatus status, Value value) {
        std::lock_guard<std::mutex> lock(mutex_);
        // The thread name is taken here, inside the callback, because the waiting test thread
        // could no longer find out where the callback ran.
        outcomes_.push_back(
            Outcome{status, std::move(value), threading::Thread::GetThreadNameWithId(std::this_thread::get_id())});
    }
    // The n-th outcome (1-based), waited for.
    Outcome Wait(size_t n = 1, std::chrono::milliseconds timeout = std::chrono::seconds(25)) {
        // Count takes the mutex itself, so the lock below may only be taken after the wait;
        // std::mutex can't be locked twice by one thread.
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return Count() >= n; }, timeout)) << "no outcome " << n;
        std::lock_guard<std::mutex> lock(mutex_);
        // After a timed-out wait this returns kNotReady with an empty value, so the caller's
        // checks fail instead of reading past the end. n must be at least 1, because 0 would index
        // before the first outcome.
        return outcomes_.size() >= n ? outcomes_[n - 1] : Outcome{tavrin::common::RequestStatus::kNotReady, {}, ""};
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return outcomes_.size();
    }
    // Counting starts again afterwards, so Wait(1) then returns the first outcome recorded after
    // the call.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        outcomes_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Outcome> outcomes_;
};

// The member lists a members callback received.
class RoomExpressMemberLists {
public:
    // The returned callback keeps a plain pointer to this object, which must therefore outlive
    // every call of it.
    tavrin::express::RoomExpress::MembersChangedCallback Callback() {
        return [this](const tavrin::room::Room::Members& members) {
            std::lock_guard<std::mutex> lock(mutex_);
            lists_.push_back(members);
        };
    }
    // True once a list holds a member of each of the session ids.
    bool WaitForSessions(const std::vector<std::string>& sessionIds) {
        // Only the newest list counts, and it may hold further members. For ids a and b, a last
        // list of just a keeps waiting, while b, c, a ends the wait. With no ids, the first list
        // of any content is enough.
        return tavrin::test::WaitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex_);
            if (lists_.empty()) {
                return false;
            }
            for (const auto& id : sessionIds) {
                bool found = false;
                for (const auto& member : lists_.back()) {
                    found = found || member->GetSessionId() == id;
                }
                if (!found) {
                    return false;
                }
            }
            return true;
        });
    }
    // An empty result can mean that no list has arrived or that the last one had no members; Count
    // tells the two apart.
    tavrin::room::Room::Members Last() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lists_.empty() ? tavrin::room::Room::Members() : lists_.back();
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lists_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<tavrin::room::Room::Members> lists_;
};

// Room Express objects over session Express objects of the embedded backend.
class RoomExpressFixture : public SessionFixture {
protected:
    using RoomServicePointer = std::shared_ptr<tavrin::room::RoomService>;
    using RoomPointer = std::shared_ptr<const tavrin::room::Room>;

    static constexpr const char* kCallbackThread = "RoomExpress-CallbackDispatcher";

    // The knobs are reset here and again in TearDown, so settings a test makes on backend_ don't
    // carry over through it.
    void SetUp() override {
        SessionFixture::SetUp();
        backend_->SetRoomKnobs(testbackend::RoomKnobs());
    }

    void TearDown() override {
        backend_->SetRoomKnobs(testbackend::RoomKnobs());
        // Resetting the vector's pointer may not destroy the object, as a callback still in flight
        // can hold it too. The weak pointer shows when the last owner has let go. If that doesn't
        // happen in time, the expectation fails but teardown carries on.
        for (auto& roomExpress : roomExpresses_) {
            std::weak_ptr<api::express::RoomExpress> weak = roomExpress;
            roomExpress.reset();
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weak.expired(); }));
        }
        roomExpresses_.clear();
        // These come second because each Room Express object was constructed with one of them, and
        // they must be gone before the base fixture tears down.
        for (auto& express : expresses_) {
            std::weak_ptr<api::express::KovraExpress> weak = express;
            express.reset();
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weak.expired(); }));
        }
        expresses_.clear();
        SessionFixture::TearDown();
    }

    // Each call opens a session of its own, so two objects act as two separate participants. Both
    // the Express and the Room Express object stay owned by the fixture, so a test dropping its
    // pointer doesn't end them.
    std::shared_ptr<api::express::RoomExpress> NewRoomExpress() {
        const auto logger = std::make_shared<logging::Logger>("Express", boost::none, false);
        const auto made = CreateSessionExpressOverSession(NewSession(), backend_->GetBaseUri(), boost::none, Options(),
                                                          AuthToken(), logger);
        const auto& context = made.context;
        const auto& admin = made.admin;
        const auto& express = made.express;
        expresses_.push_back(express);
        const auto tokens = std::make_shared<const api::express::WildcardTokenGeneratorFactory>(
            context->GetTimerFactory(), admin, context->GetObservableFactory(), logger);
        auto roomExpress = std::make_shared<api::express::RoomExpress>(express, context, tokens, logger);
        roomExpresses_.push_back(roomExpress);
        return roomExpress;
    }

    // The session id of the object's session, once online.
    static std::string SessionIdOf(const std::shared_ptr<api::express::RoomExpress>& roomExpress) {
        // The flag is atomic because the online callback may run on another thread than the one
        // polling it.
        std::atomic<bool> online{false};
        roomExpress->GetKovraExpress()->WaitForOnline([&online] { online = true; });
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return online.load(); }));
        return roomExpress->GetKovraExpress()->GetKovra()->GetSessionId();
    }

    static std::string UniqueAlias() {
        // The counter separates aliases within a process, the process id separates processes
        // running side by side, and the time separates runs that get the same process id. The
        // first alias of process 4711 starts with "express-room-4711-0-".
        static std::atomic<int> next{0};
        return "express-room-" + std::to_string(getpid()) + "-" + std::to_string(next++) + "-" +
               std::to_string(NowMilliseconds());
    }

    static std::shared_ptr<const tavrin::room::RoomOptions> RoomOptions(
        const std::string& alias, tavrin::room::RoomType type = tavrin::room::RoomType::MultiPartyChat) {
        return std::make_shared<api::room::RoomOptions>(std::string("Name"), alias, boost::none, type, boost::none);
    }

    // The recorder is captured as a plain pointer and must stay alive until the callback has run;
    // the same holds for Joined.
    static tavrin::express::RoomExpress::CreateRoomCallback Created(RoomExpressOutcomes<RoomPointer>* outcomes) {
        return [outcomes](const tavrin::common::RequestStatus& status, const RoomPointer& room) {
            outcomes->Record(status, room);
        };
    }
    static tavrin::express::RoomExpress::JoinRoomCallback Joined(RoomExpressOutcomes<RoomServicePointer>* outcomes) {
        return [outcomes](const tavrin::common::RequestStatus& status, const RoomServicePointer& service) {
            outcomes->Record(status, service);
        };
    }

    // A created room.
    RoomPointer CreateRoom(const std::shared_ptr<api::express::RoomExpress>& roomExpress, const std::string& alias) {
        RoomExpressOutcomes<RoomPointer> created;
        roomExpress->CreateRoom(RoomOptions(alias), Created(&created));
        // Blocks for up to 25 s, the default of Wait. On a time-out the status check fails and the
        // caller gets a null room.
        const auto outcome = created.Wait();
        EXPECT_EQ(outcome.status, RequestStatus::kOk);
        return outcome.value;
    }

    static std::shared_ptr<const tavrin::express::JoinRoomOptions> JoinByAlias(const std::string& alias,
                                                                               const std::string& screenName = "") {
        api::express::JoinRoomOptionsBuilder builder;
        builder.WithRoomAlias(alias);
        // Without a screen name neither name nor role is set, leaving both to the builder; a named
        // member joins as Participant.
        if (!screenName.empty()) {
            builder.WithScreenName(screenName).WithRole(tavrin::room::MemberRole::Participant);
        }
        return builder.BuildJoinRoomOptions();
    }

    // The room service of a successful join.
    RoomServicePointer Join(const std::shared_ptr<api::express::RoomExpress>& roomExpress,
                            const std::shared_ptr<const tavrin::express::JoinRoomOptions>& options,
                            RoomExpressMemberLists* members = nullptr) {
        RoomExpressOutcomes<RoomServicePointer> joined;
        // A recorder passed as members is used beyond this call, for as long as the room reports
        // changes, so the caller must keep it alive. Without one, a default-constructed callback
        // is passed.
        roomExpress->JoinRoom(options, Joined(&joined),
                              members ? members->Callback() : tavrin::express::RoomExpress::MembersChangedCallback());
        const auto outcome = joined.Wait();
        EXPECT_EQ(outcome.status, RequestStatus::kOk);
        return outcome.value;
    }

    std::vector<std::shared_ptr<api::express::KovraExpress>> expresses_;
    std::vector<std::shared_ptr<api::express::RoomExpress>> roomExpresses_;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
