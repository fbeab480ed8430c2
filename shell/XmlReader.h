#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The XML text of the settings document, read strictly and in one pass.
namespace brantix::settings
{
// The top element of a document: its name and its attributes in document
// order, as UTF-8 with entity and character references resolved.
struct Element
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
};

// The top element of an XML text that must be valid UTF-8 (a zero byte ends
// it, as it ends the framework's strings). Nothing unless the whole text is
// well-formed: every construct complete, end tags matching, no attribute
// twice, only the five predefined entities and character references, and
// nothing but white space, comments and processing instructions around the
// element. Names are made of the characters the framework's reader allowed.
// Linear in the length of the text.
std::optional<Element> readTopElement (std::string_view text);
} // namespace brantix::settings
