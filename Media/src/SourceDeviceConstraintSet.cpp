#include "Media/SourceDeviceConstraintSet.h"

namespace tavrin {
namespace media {
namespace {

void PrintValue(std::ostream* stream, const boost::optional<SourceDeviceConstraintValue>& value) {
    if (!value) {
        *stream << "N/A";
        return;
    }
    boost::apply_visitor([stream](const auto& alternative) { *stream << alternative; }, *value);
}

}  // namespace

SourceDeviceConstraintSet::SourceDeviceConstraintSet(const boost::optional<SourceDeviceConstraintValue>& min,
                                                     const boost::optional<SourceDeviceConstraintValue>& max,
                                                     const boost::optional<SourceDeviceConstraintValue>& exact,
                                                     const boost::optional<SourceDeviceConstraintValue>& ideal)
    : min_(min), max_(max), exact_(exact), ideal_(ideal) {}

SourceDeviceConstraintSet SourceDeviceConstraintSet::CreateFromExact(const SourceDeviceConstraintValue& exact) {
    return SourceDeviceConstraintSet(boost::none, boost::none, exact, boost::none);
}

TypedConstraintSet<double> SourceDeviceConstraintSet::GetTypedConstraints() const {
    const boost::optional<SourceDeviceConstraintValue>* reference = nullptr;
    for (const auto* role : {&min_, &max_, &ideal_, &exact_}) {
        if (*role) {
            reference = role;
            break;
        }
    }
    if (reference == nullptr) {
        return {};
    }
    if (boost::get<double>(&**reference) == nullptr && boost::get<unsigned long>(&**reference) == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to get typed constraints for [double] when constraint type is ["
                                       << StoredTypeName(**reference) << "]");
        return {};
    }
    return {TryGetValue<double>(min_), TryGetValue<double>(max_), TryGetValue<double>(exact_),
            TryGetValue<double>(ideal_)};
}

bool SourceDeviceConstraintSet::operator==(const SourceDeviceConstraintSet& other) const {
    return min_ == other.min_ && max_ == other.max_ && exact_ == other.exact_ && ideal_ == other.ideal_;
}

void SourceDeviceConstraintSet::Print(std::ostream* stream) const {
    *stream << "SourceDeviceConstraintSet[Min=";
    PrintValue(stream, min_);
    *stream << ", Max=";
    PrintValue(stream, max_);
    *stream << ", Exact=";
    PrintValue(stream, exact_);
    *stream << ", Ideal=";
    PrintValue(stream, ideal_);
    *stream << "]";
}

}  // namespace media
}  // namespace tavrin
