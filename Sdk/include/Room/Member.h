#pragma once

#include "Sdk/Common/Observable.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Room/MemberRole.h"
#include "Sdk/Room/MemberState.h"
#include "Sdk/Room/Stream.h"

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace room {

// A participant of a room, the client itself included. Values set on its properties stay local until
// CommitChanges sends them; Reload puts back what the backend last confirmed.
class Member {
public:
    using CommitCallback = std::function<void(const common::RequestStatus&, const std::string&)>;
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;
    using Streams = std::vector<std::shared_ptr<Stream>>;

    virtual ~Member() = default;

    virtual std::string GetSessionId() const = 0;
    virtual std::shared_ptr<common::Observable<MemberState>> GetObservableState() const = 0;
    virtual std::shared_ptr<common::Observable<std::string>> GetObservableScreenName() const = 0;
    virtual std::shared_ptr<common::Observable<MemberRole>> GetObservableRole() const = 0;
    virtual std::shared_ptr<common::Observable<Streams>> GetObservableStreams() const = 0;
    virtual std::shared_ptr<common::Observable<TimePoint>> GetObservableLastUpdate() const = 0;
    // The callback must not be empty; it is called once with the outcome.
    virtual void CommitChanges(const CommitCallback& callback) = 0;
    virtual void Reload() = 0;
};

// Handles are equal when they hold the same object (two empty ones too), or two members with the same
// session id.
bool operator==(const std::shared_ptr<Member>& left, const std::shared_ptr<Member>& right);

// "Member[SessionId=...]": the member's current values, its streams with stream-token values masked.
std::ostream& operator<<(std::ostream& stream, const Member& member);

}  // namespace room
}  // namespace tavrin
