#pragma once

#include "Sdk/Room/RoomOptions.h"
#include "Sdk/Room/RoomType.h"

#include "Common/System/IPrintable.h"

#include <boost/optional.hpp>

#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

// What a room is to be created with; validates nothing (the room service does).
class RoomOptions : public tavrin::room::RoomOptions, public system::IPrintable {
public:
    RoomOptions(const boost::optional<std::string>& name, const boost::optional<std::string>& alias,
                const boost::optional<std::string>& description, const boost::optional<tavrin::room::RoomType>& type,
                const boost::optional<std::vector<std::string>>& options)
        : name_(name), alias_(alias), description_(description), type_(type), options_(options) {}

    void Print(std::ostream* stream) const override;

    const boost::optional<std::string>& GetName() const { return name_; }
    const boost::optional<std::string>& GetAlias() const { return alias_; }
    const boost::optional<std::string>& GetDescription() const { return description_; }
    const boost::optional<tavrin::room::RoomType>& GetType() const { return type_; }
    const boost::optional<std::vector<std::string>>& GetOptions() const { return options_; }

private:
    const boost::optional<std::string> name_;
    const boost::optional<std::string> alias_;
    const boost::optional<std::string> description_;
    const boost::optional<tavrin::room::RoomType> type_;
    const boost::optional<std::vector<std::string>> options_;
};

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
