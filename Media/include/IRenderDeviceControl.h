#pragma once

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace media {

// A live control of a render device; a control may wrap another, more specific one.
class IRenderDeviceControl {
public:
    virtual ~IRenderDeviceControl() = default;

    virtual boost::optional<std::shared_ptr<IRenderDeviceControl>> GetWrappedControl() const = 0;
};

}  // namespace media
}  // namespace tavrin
