#include "Common/Statistics/MonitoredResource.h"

#include "Statistics/LabelPrinter.h"

#include <utility>

namespace tavrin {
namespace statistics {

MonitoredResource::MonitoredResource(std::string type, Labels labels)
    : type_(std::move(type)), labels_(std::move(labels)) {}

void MonitoredResource::Print(std::ostream* stream) const {
    *stream << "MonitoredResource[Type=" << type_ << ", Labels=";
    PrintLabelValues(*stream, labels_);
    *stream << "]";
}

}  // namespace statistics
}  // namespace tavrin
