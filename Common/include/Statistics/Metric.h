#pragma once

#include "Common/System/IPrintable.h"

#include <map>
#include <string>

namespace tavrin {
namespace statistics {

// What a time series is measured on or what it measures: a type and labels; never changes.
class Metric : public system::IPrintable {
public:
    using Labels = std::map<std::string, std::string>;

    Metric(std::string type, Labels labels);

    const std::string& GetType() const { return type_; }
    const Labels& GetLabels() const { return labels_; }

    // "Metric[Type=<type>, Labels=<label values in key order>]".
    void Print(std::ostream* stream) const override;

private:
    const std::string type_;
    const Labels labels_;
};

}  // namespace statistics
}  // namespace tavrin
