// An XML text read into a plain tree of elements, for looking at the shape
// of produced documents and definition files in tests.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tovrel::test {

struct XmlElement {
    std::string name;                               // qualified name, UTF-8
    std::map<std::string, std::string> attributes;  // qualified names and values, UTF-8
    std::vector<XmlElement> children;               // element children in document order
    std::string text;                               // the text directly inside, UTF-8

    std::vector<std::string> ChildNames() const;
    // Elements of that name anywhere below this one.
    size_t CountBelow(const std::string& elementName) const;
    const XmlElement* Child(const std::string& elementName) const;  // the first, or null
};

class XmlTree {
public:
    // The root element of a UTF-8 text, or nothing when the text is not well
    // formed (error then says why).
    static std::optional<XmlElement> Parse(const std::string& utf8, std::string& error);
};

}  // namespace tovrel::test
