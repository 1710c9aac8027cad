#pragma once

#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace tavrin {
namespace network {
namespace json {

// A non-owning reference to text: values and names made from it point into the caller's storage, which
// must stay alive and unchanged until the document has been written or destroyed.
using StringReference = rapidjson::GenericStringRef<char>;

// Writes documents as compact JSON text and adds members that refer to the caller's strings instead of
// copying them. Stateless; any thread may use it.
class Writer {
public:
    using Allocator = rapidjson::Document::AllocatorType;

    // Compact JSON text of the value (no indentation, members in document order) and one newline.
    static std::string WriteObject(const rapidjson::Value& value);

    // The string's characters and length; the allocator is not used.
    static StringReference CreateStringReference(const std::string& text, Allocator* allocator);

    // Appends to the object a member `name` holding an array of constant strings, one per element as the
    // converter gives it; an empty vector gives []. A member of the same name already there stays.
    template <typename Element, typename Converter>
    static void AddAsVectorGeneric(rapidjson::Value* object, const StringReference& name,
                                   const std::vector<Element>& elements, Allocator* allocator,
                                   const Converter& converter) {
        rapidjson::Value array(rapidjson::kArrayType);
        array.Reserve(static_cast<rapidjson::SizeType>(elements.size()), *allocator);
        for (const Element& element : elements) {
            array.PushBack(rapidjson::Value(converter(element, allocator)), *allocator);
        }
        object->AddMember(rapidjson::Value(name), array, *allocator);
    }
};

}  // namespace json
}  // namespace network
}  // namespace tavrin
