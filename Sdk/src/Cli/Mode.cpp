#include "Cli/Mode.h"

#include "Cli/EnumerationText.h"

namespace tavrin {
namespace sdk {
namespace cli {
namespace {

const std::pair<Mode, const char*> kNames[] = {
    {Mode::PublishAndSubscribe, "PublishAndSubscribe"},
    {Mode::Publish, "Publish"},
    {Mode::Subscribe, "Subscribe"},
    {Mode::GetUserMedia, "GetUserMedia"},
    {Mode::ListDevices, "ListDevices"},
    {Mode::Ping, "Ping"},
};

}  // namespace

const std::vector<Mode>& AllModes() {
    static const std::vector<Mode> modes{Mode::PublishAndSubscribe, Mode::Publish,     Mode::Subscribe,
                                         Mode::GetUserMedia,        Mode::ListDevices, Mode::Ping};
    return modes;
}

std::ostream& operator<<(std::ostream& stream, const Mode& mode) {
    return WriteEnumeration(stream, mode, kNames, "tavrin::sdk::cli::Mode");
}

std::istream& operator>>(std::istream& stream, Mode& mode) {
    return ReadEnumeration(stream, mode, kNames);
}

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
