#pragma once

#include "Sdk/Facade/TavrinRoomOptions.h"
#include "Sdk/Facade/TavrinRoomType.h"
#include "Sdk/Facade/TavrinString.h"

#include <memory>

namespace tavrin {
namespace facade {

// Configures a room to create. Every setter returns this builder.
class TavrinRoomOptionsBuilder {
public:
    virtual ~TavrinRoomOptionsBuilder() = default;

    // Texts: absent is "null". Lists: absent is empty. Types throw TavrinException outside their range.
    virtual std::shared_ptr<TavrinRoomOptionsBuilder> withName(const TavrinString& name) = 0;
    virtual std::shared_ptr<TavrinRoomOptionsBuilder> withAlias(const TavrinString& alias) = 0;
    virtual std::shared_ptr<TavrinRoomOptionsBuilder> withDescription(const TavrinString& description) = 0;
    virtual std::shared_ptr<TavrinRoomOptionsBuilder> withType(TavrinRoomType type) = 0;
    virtual std::shared_ptr<TavrinRoomOptionsBuilder> withOptions(const TavrinStringArray& options) = 0;
    virtual std::shared_ptr<TavrinRoomOptions> buildRoomOptions() = 0;
};

}  // namespace facade
}  // namespace tavrin
