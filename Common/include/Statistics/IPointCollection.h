/*
 * Interface to the points of a series: reading goes through a visitor callback instead of an
 * exposed container, and since AddPoint returns nothing, CanAddPoint is the separate query for
 * whether a point can be added.
 */
#pragma once

#include "Common/Statistics/Point.h"
#include "Common/Statistics/StatisticsVisitOptions.h"
#include "Common/System/IPrintable.h"

#include <cstddef>
#include <functional>

namespace tavrin {
namespace statistics {

// The points of a time series.
class IPointCollection : public system::IPrintable {
public:
    using PointVisitor = std::function<void(const Point&, StatisticsVisitOptions)>;

    virtual void VisitPoints(const PointVisitor& visitor, StatisticsVisitOptions options) const = 0;
    virtual bool CanAddPoint() const = 0;
    virtual void AddPoint(Point&& point) = 0;
    virtual size_t GetNumberOfPoints() const = 0;
};

}  // namespace statistics
}  // namespace tavrin
