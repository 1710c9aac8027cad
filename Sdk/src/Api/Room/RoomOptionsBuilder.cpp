#include "Api/Room/RoomOptionsBuilder.h"

#include "Api/Room/RoomOptions.h"

#include <locale>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {
namespace {

// A present value is moved out and stays present, empty.
template <typename T>
boost::optional<T> TakeRoomOptionsField(boost::optional<T>& field) {
    if (!field) {
        return boost::none;
    }
    boost::optional<T> taken(std::move(*field));
    *field = T();
    return taken;
}

}  // namespace

std::string RoomOptionsBuilder::Trim(const std::string& text) {
    const std::locale locale;
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(text[begin], locale)) {
        ++begin;
    }
    while (end > begin && std::isspace(text[end - 1], locale)) {
        --end;
    }
    return text.substr(begin, end - begin);
}

tavrin::room::RoomOptionsBuilder& RoomOptionsBuilder::WithName(const std::string& name) {
    name_ = name;
    return *this;
}

tavrin::room::RoomOptionsBuilder& RoomOptionsBuilder::WithAlias(const std::string& alias) {
    alias_ = Trim(alias);
    return *this;
}

tavrin::room::RoomOptionsBuilder& RoomOptionsBuilder::WithDescription(const std::string& description) {
    description_ = description;
    return *this;
}

tavrin::room::RoomOptionsBuilder& RoomOptionsBuilder::WithType(const tavrin::room::RoomType& type) {
    type_ = type;
    return *this;
}

tavrin::room::RoomOptionsBuilder& RoomOptionsBuilder::WithOptions(const std::vector<std::string>& options) {
    options_ = options;
    return *this;
}

std::shared_ptr<tavrin::room::RoomOptions> RoomOptionsBuilder::BuildRoomOptions() {
    const auto name = TakeRoomOptionsField(name_);
    const auto alias = TakeRoomOptionsField(alias_);
    const auto description = TakeRoomOptionsField(description_);
    const auto options = TakeRoomOptionsField(options_);
    return std::make_shared<RoomOptions>(name, alias, description, type_, options);
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
