#include "Cli/PublisherMode.h"

#include "Cli/EnumerationText.h"

namespace tavrin {
namespace sdk {
namespace cli {
namespace {

const std::pair<PublisherMode, const char*> kPublisherModeNames[] = {
    {PublisherMode::Normal, "Normal"},
    {PublisherMode::OnlyWhenViewersOnline, "OnlyWhenViewersOnline"},
    {PublisherMode::OnlyWhenViewersOnlineWithoutStoppingDevice, "OnlyWhenViewersOnlineWithoutStoppingDevice"},
};

}  // namespace

const std::vector<PublisherMode>& AllPublisherModes() {
    static const std::vector<PublisherMode> modes{PublisherMode::Normal, PublisherMode::OnlyWhenViewersOnline,
                                                  PublisherMode::OnlyWhenViewersOnlineWithoutStoppingDevice};
    return modes;
}

std::ostream& operator<<(std::ostream& stream, const PublisherMode& mode) {
    return WriteEnumeration(stream, mode, kPublisherModeNames, "tavrin::sdk::cli::PublisherMode");
}

std::istream& operator>>(std::istream& stream, PublisherMode& mode) {
    return ReadEnumeration(stream, mode, kPublisherModeNames);
}

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
