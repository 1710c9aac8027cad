#pragma once

#include "Media/Video/AutoFocusMode.h"
#include "Media/Video/VideoSourceRotationMode.h"
#include "Sdk/Media/Audio/AudioEchoCancelationMode.h"
#include "Sdk/Media/Audio/PolarPattern.h"
#include "Sdk/Media/SourceDeviceFlashMode.h"

#include "Common/System/IPrintable.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/SourceDeviceFacingMode.h"
#include "Pipeline/SourceDeviceLocation.h"

#include <boost/optional.hpp>
#include <boost/variant.hpp>

#include <ostream>
#include <string>

namespace tavrin {
namespace media {

// One value of a capture device constraint. The alternatives' order is part of equality: an
// unsigned long 30 and a double 30 differ.
using SourceDeviceConstraintValue =
    boost::variant<unsigned long, double, std::string, pipeline::SourceDeviceFacingMode, SourceDeviceFlashMode,
                   pipeline::SourceDeviceLocation, audio::PolarPattern, audio::AudioEchoCancelationMode,
                   pipeline::audio::AudioChannels, video::VideoSourceRotationMode, video::AutoFocusMode>;

// The constraints on one capability of a capture device: up to four values, by the role each plays.
class SourceDeviceConstraintSet : public system::IPrintable {
public:
    SourceDeviceConstraintSet(const boost::optional<SourceDeviceConstraintValue>& min,
                              const boost::optional<SourceDeviceConstraintValue>& max,
                              const boost::optional<SourceDeviceConstraintValue>& exact,
                              const boost::optional<SourceDeviceConstraintValue>& ideal);

    const boost::optional<SourceDeviceConstraintValue>& GetMin() const { return min_; }
    const boost::optional<SourceDeviceConstraintValue>& GetMax() const { return max_; }
    const boost::optional<SourceDeviceConstraintValue>& GetExact() const { return exact_; }
    const boost::optional<SourceDeviceConstraintValue>& GetIdeal() const { return ideal_; }

    // The exact value if there is one, else the ideal value, else defaultValue; a value of another
    // alternative than T counts as none.
    template <typename T>
    T GetExactIdealOrDefault(const T& defaultValue) const {
        for (const auto* role : {&exact_, &ideal_}) {
            if (*role) {
                if (const T* value = boost::get<T>(&**role)) {
                    return *value;
                }
            }
        }
        return defaultValue;
    }

    // Every role absent in both, or present in both with the same alternative and an equal value
    // (a NaN equals nothing).
    bool operator==(const SourceDeviceConstraintSet& other) const;
    bool operator!=(const SourceDeviceConstraintSet& other) const { return !(*this == other); }

    // "SourceDeviceConstraintSet[Min=.., Max=.., Exact=.., Ideal=..]", an absent role as "N/A".
    void Print(std::ostream* stream) const override;

private:
    boost::optional<SourceDeviceConstraintValue> min_;
    boost::optional<SourceDeviceConstraintValue> max_;
    boost::optional<SourceDeviceConstraintValue> exact_;
    boost::optional<SourceDeviceConstraintValue> ideal_;
};

}  // namespace media
}  // namespace tavrin
