#include "Common/Statistics/Metric.h"

#include "Statistics/LabelPrinter.h"

#include <utility>

namespace tavrin {
namespace statistics {

Metric::Metric(std::string type, Labels labels) : type_(std::move(type)), labels_(std::move(labels)) {}

void Metric::Print(std::ostream* stream) const {
    *stream << "Metric[Type=" << type_ << ", Labels=";
    PrintLabelValues(*stream, labels_);
    *stream << "]";
}

}  // namespace statistics
}  // namespace tavrin
