#pragma once

#include "Media/UriMediaSourceCommandLineOptions.h"

#include <memory>

namespace tavrin {
namespace media {

// Where the URI source builders find the options record that the SDK options last stored.
class UriMediaSourceOptionsProvider final {
public:
    // Throws TavrinException "... UriMediaSourceOptions must be set first" before a record was stored.
    static std::shared_ptr<const UriMediaSourceCommandLineOptions::Options> Get();
    // Replaces the stored record.
    static void Set(std::shared_ptr<const UriMediaSourceCommandLineOptions::Options> options);

private:
    static std::shared_ptr<const UriMediaSourceCommandLineOptions::Options> uriMediaSourceOptions_;
};

}  // namespace media
}  // namespace tavrin
