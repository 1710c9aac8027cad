#include "Statistics/PointCollection.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace statistics {

PointCollection::PointCollection(MetricKind metricKind) : metricKind_(metricKind) {
    points_.reserve(1);
}

void PointCollection::VisitPoints(const PointVisitor& visitor, StatisticsVisitOptions options) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    for (const Point& point : points_) {
        visitor(point, options);
    }
}

void PointCollection::AddPoint(Point&& point) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const MetricKind kind = point.GetValue().GetMetricKind();
    if (kind != metricKind_) {
        TAVRIN_DEBUG_ASSERT(false, "A point of kind [" << kind
                                                       << "] was attempted to be added to a time series that has kind ["
                                                       << metricKind_ << "]");
        return;
    }
    points_.clear();
    points_.push_back(std::move(point));
}

size_t PointCollection::GetNumberOfPoints() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    return points_.size();
}

void PointCollection::Print(std::ostream* stream) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    *stream << "PointCollection[";
    const char* separator = "";
    for (const Point& point : points_) {
        *stream << separator << point;
        separator = ", ";
    }
    *stream << "]";
}

}  // namespace statistics
}  // namespace tavrin
