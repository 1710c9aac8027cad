#pragma once

#include "Common/Memory/IBuffer.h"
#include "Common/System/IPrintable.h"
#include "Pipeline/MediaMarker.h"
#include "Pipeline/MediaProtocol.h"

#include <boost/optional.hpp>

#include <memory>
#include <utility>

namespace tavrin {
namespace media {

// Reads a received RTP payload of one codec in its packet form.
class IFragmentAnalyzer : public system::IPrintable {
public:
    // Whether the packet carries the first and whether it carries the last piece of its unit.
    using FragmentFlags = std::pair<bool, bool>;

    ~IFragmentAnalyzer() override = default;

    // Nothing when the packet cannot be read.
    virtual boost::optional<FragmentFlags> TryReadFragmentFlagsOfUnit(
        const std::shared_ptr<const memory::IBuffer>& data, const pipeline::MediaMarker& marker) const = 0;
    virtual bool IsFirstFragmentOfKeyFrame(const std::shared_ptr<const memory::IBuffer>& data) const = 0;
    virtual pipeline::MediaProtocol GetMediaProtocol() const = 0;
};

}  // namespace media
}  // namespace tavrin
