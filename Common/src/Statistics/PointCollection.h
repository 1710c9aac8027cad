#pragma once

#include "Common/Statistics/IPointCollection.h"
#include "Common/Statistics/MetricKind.h"
#include "Common/Threading/ThreadAsserter.h"

#include <vector>

namespace tavrin {
namespace statistics {

// Keeps the latest point of its metric kind; points of another kind are reported and dropped.
// Confined to one thread.
class PointCollection : public IPointCollection {
public:
    explicit PointCollection(MetricKind metricKind);

    void VisitPoints(const PointVisitor& visitor, StatisticsVisitOptions options) const override;
    bool CanAddPoint() const override { return true; }
    void AddPoint(Point&& point) override;
    size_t GetNumberOfPoints() const override;

    // "PointCollection[<points separated by ", ">]".
    void Print(std::ostream* stream) const override;

private:
    const MetricKind metricKind_;
    threading::ThreadAsserter threadAsserter_;
    std::vector<Point> points_;
};

}  // namespace statistics
}  // namespace tavrin
