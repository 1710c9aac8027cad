#pragma once

#include "Media/Audio/AudioEchoCancelationMode.h"
#include "Media/Audio/PolarPattern.h"
#include "Media/SourceDeviceFlashMode.h"
#include "Media/TypedConstraintSet.h"
#include "Media/Video/AutoFocusMode.h"
#include "Media/Video/VideoSourceRotationMode.h"

#include "Common/System/Checks.h"
#include "Common/System/IPrintable.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/SourceDeviceFacingMode.h"
#include "Pipeline/SourceDeviceLocation.h"

#include <boost/core/demangle.hpp>
#include <boost/optional.hpp>
#include <boost/variant.hpp>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <typeinfo>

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

    // A set holding only the exact value.
    static SourceDeviceConstraintSet CreateFromExact(const SourceDeviceConstraintValue& exact);

    const boost::optional<SourceDeviceConstraintValue>& GetMin() const { return min_; }
    const boost::optional<SourceDeviceConstraintValue>& GetMax() const { return max_; }
    const boost::optional<SourceDeviceConstraintValue>& GetExact() const { return exact_; }
    const boost::optional<SourceDeviceConstraintValue>& GetIdeal() const { return ideal_; }

    // The value as T, or none when it is absent or of an alternative T does not accept. A number is
    // read as a double or an unsigned long either way; a double read as unsigned long is truncated
    // toward zero into [0, 2^64 - 1], with a report when that loses precision. Enumerations and
    // strings are read only as themselves.
// GCC 12 takes the storage of an empty boost::optional of a trivially copyable type, returned by value, for
// uninitialized: boost copies it whole, and reads it only when a value is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    template <typename T>
    static boost::optional<T> TryGetValue(const boost::optional<SourceDeviceConstraintValue>& value) {
        if (!value) {
            return boost::none;
        }
        if (const T* stored = boost::get<T>(&*value)) {
            return *stored;
        }
        return boost::none;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    // The exact value if there is one, else the ideal value, else defaultValue. A role present with
    // a value T does not accept is reported and gives defaultValue; an exact value of another type
    // is not replaced by the ideal one.
    template <typename T>
    T GetExactIdealOrDefault(const T& defaultValue) const {
        if (exact_) {
            if (const auto value = TryGetValue<T>(exact_)) {
                return *value;
            }
            TAVRIN_DEBUG_ASSERT(false, "Type of exact constraint is ["
                                           << StoredTypeName(*exact_) << "] but trying to get type ["
                                           << boost::core::demangle(typeid(T).name()) << "]");
            return defaultValue;
        }
        if (ideal_) {
            if (const auto value = TryGetValue<T>(ideal_)) {
                return *value;
            }
            TAVRIN_DEBUG_ASSERT(false, "Type of ideal constraint is ["
                                           << StoredTypeName(*ideal_) << "] but trying to get type ["
                                           << boost::core::demangle(typeid(T).name()) << "]");
        }
        return defaultValue;
    }

    // The four roles as numbers, when the first present of Min, Max, Ideal and Exact is a number; a
    // role of another type is absent. All absent, with a report, when that first value is no number.
    TypedConstraintSet<double> GetTypedConstraints() const;

    // Every role absent in both, or present in both with the same alternative and an equal value
    // (a NaN equals nothing).
    bool operator==(const SourceDeviceConstraintSet& other) const;
    bool operator!=(const SourceDeviceConstraintSet& other) const {
        return !(*this == other);
    }

    // "SourceDeviceConstraintSet[Min=.., Max=.., Exact=.., Ideal=..]", an absent role as "N/A".
    void Print(std::ostream* stream) const override;

private:
    static std::string StoredTypeName(const SourceDeviceConstraintValue& value) {
        return boost::core::demangle(value.type().name());
    }

    boost::optional<SourceDeviceConstraintValue> min_;
    boost::optional<SourceDeviceConstraintValue> max_;
    boost::optional<SourceDeviceConstraintValue> exact_;
    boost::optional<SourceDeviceConstraintValue> ideal_;
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"  // as TryGetValue above
#endif
template <>
inline boost::optional<double> SourceDeviceConstraintSet::TryGetValue<double>(
    const boost::optional<SourceDeviceConstraintValue>& value) {
    if (!value) {
        return boost::none;
    }
    if (const auto* stored = boost::get<double>(&*value)) {
        return *stored;
    }
    if (const auto* stored = boost::get<unsigned long>(&*value)) {
        return static_cast<double>(*stored);
    }
    return boost::none;
}

template <>
inline boost::optional<unsigned long> SourceDeviceConstraintSet::TryGetValue<unsigned long>(
    const boost::optional<SourceDeviceConstraintValue>& value) {
    if (!value) {
        return boost::none;
    }
    if (const auto* stored = boost::get<unsigned long>(&*value)) {
        return *stored;
    }
    const auto* stored = boost::get<double>(&*value);
    if (stored == nullptr) {
        return boost::none;
    }
    const double d = *stored;
    unsigned long r = 0;
    if (d >= 18446744073709551616.0) {
        r = std::numeric_limits<unsigned long>::max();
    } else if (d > 0) {
        r = static_cast<unsigned long>(d);
    }
    const double difference = std::fabs(static_cast<double>(r) - d);
    TAVRIN_DEBUG_ASSERT(difference <= std::numeric_limits<double>::epsilon(), "Converting a double constraint value ["
                                                                                  << d << "] to a size_t [" << r
                                                                                  << "] is losing precision");
    return r;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace media
}  // namespace tavrin
