#pragma once

#include "Sdk/Room/Member.h"

#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

// A read-only view of a member: reads and subscriptions pass through, changes are refused with a warning,
// and a commit is answered 400 at once. Its fields never change; any thread may use it.
class SelfMember : public tavrin::room::Member {
public:
    explicit SelfMember(std::shared_ptr<const tavrin::room::Member> member);

    std::string GetSessionId() const override { return member_->GetSessionId(); }
    std::shared_ptr<tavrin::common::Observable<tavrin::room::MemberState>> GetObservableState() const override {
        return state_;
    }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableScreenName() const override {
        return screenName_;
    }
    std::shared_ptr<tavrin::common::Observable<tavrin::room::MemberRole>> GetObservableRole() const override {
        return role_;
    }
    std::shared_ptr<tavrin::common::Observable<Streams>> GetObservableStreams() const override { return streams_; }
    std::shared_ptr<tavrin::common::Observable<TimePoint>> GetObservableLastUpdate() const override {
        return lastUpdate_;
    }
    void CommitChanges(const CommitCallback& callback) override;
    void Reload() override;

private:
    const std::shared_ptr<const tavrin::room::Member> member_;
    const std::shared_ptr<tavrin::common::Observable<tavrin::room::MemberState>> state_;
    const std::shared_ptr<tavrin::common::Observable<std::string>> screenName_;
    const std::shared_ptr<tavrin::common::Observable<tavrin::room::MemberRole>> role_;
    const std::shared_ptr<tavrin::common::Observable<Streams>> streams_;
    const std::shared_ptr<tavrin::common::Observable<TimePoint>> lastUpdate_;
};

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
