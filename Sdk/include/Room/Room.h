#pragma once

#include "Sdk/Common/Observable.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/RoomType.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace room {

// A room as the programming interface shows it. Values set on its properties stay local until
// CommitChanges sends them; Reload puts back what the backend last confirmed.
class Room {
public:
    using CommitCallback = std::function<void(const common::RequestStatus&, const std::string&)>;
    using Members = std::vector<std::shared_ptr<Member>>;

    virtual ~Room() = default;

    virtual const std::string& GetRoomId() const = 0;
    virtual std::shared_ptr<common::Observable<std::string>> GetObservableAlias() const = 0;
    virtual std::shared_ptr<common::Observable<std::string>> GetObservableName() const = 0;
    virtual std::shared_ptr<common::Observable<std::string>> GetObservableDescription() const = 0;
    virtual std::shared_ptr<common::Observable<RoomType>> GetObservableType() const = 0;
    virtual std::shared_ptr<common::Observable<Members>> GetObservableMembers() const = 0;
    virtual std::shared_ptr<common::Observable<std::string>> GetObservableBridgeId() const = 0;
    virtual std::shared_ptr<common::Observable<std::string>> GetObservablePin() const = 0;
    // Delivers values only to subscribers, polling the backend while there are any.
    virtual std::shared_ptr<common::Observable<unsigned long>> GetObservableEstimatedSize() const = 0;
    // The callback must not be empty; it is called once with the outcome.
    virtual void CommitChanges(const CommitCallback& callback) = 0;
    virtual void Reload() = 0;
};

// Handles are equal when they hold the same object (two empty ones too), or two rooms with the same id.
bool operator==(const std::shared_ptr<Room>& left, const std::shared_ptr<Room>& right);

}  // namespace room
}  // namespace tavrin
