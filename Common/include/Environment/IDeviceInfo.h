/*
 * Declares five text getters as pure virtual and overrides Print beside them, so an implementation
 * supplies the values and inherits one shared way of printing them.
 */
#pragma once

#include "Common/System/IPrintable.h"

#include <string>

namespace tavrin {
namespace environment {

// The device the SDK runs on.
class IDeviceInfo : public system::IPrintable {
public:
    void Print(std::ostream* stream) const override;

    virtual std::string GetManufacturer() const = 0;
    virtual std::string GetModel() const = 0;
    virtual std::string GetOperatingSystem() const = 0;
    virtual std::string GetOperatingSystemVersion() const = 0;
    virtual std::string GetId() const = 0;
};

}  // namespace environment
}  // namespace tavrin
