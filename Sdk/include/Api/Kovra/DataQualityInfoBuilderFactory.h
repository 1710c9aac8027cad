#pragma once

#include "Sdk/Api/Kovra/DataQualityInfoBuilder.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

class DataQualityInfoBuilderFactory {
public:
    std::shared_ptr<DataQualityInfoBuilder> CreateDataQualityInfoBuilder() const {
        return std::make_shared<DataQualityInfoBuilder>();
    }
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
