#pragma once

// The element tree of the data files: element names (lower-cased), attributes in the order
// written, children. Values live only in attributes; there is no text content.

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class TXMLNode {
public:
    struct Field {
        std::string Name;   // as given, letter case kept
        std::string Value;
    };

    // The name's letters A-Z are lowered; nothing else changes.
    explicit TXMLNode(std::string_view name);
    // Frees the subtree without recursion, so a deeply nested file cannot exhaust the stack.
    ~TXMLNode();
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    const std::string& Name() const { return name_; }
    const std::vector<Field>& Fields() const { return fields_; }
    const std::vector<std::unique_ptr<TXMLNode>>& Children() const { return children_; }

    Field& AddField(std::string_view name, std::string value);
    TXMLNode& AddChild(std::string_view name);

private:
    std::string name_;
    std::vector<Field> fields_;
    std::vector<std::unique_ptr<TXMLNode>> children_;
};

// A typed value handed to AppendFieldValue; "no value" is an unassigned preference value.
using TXmlValue = std::variant<std::monostate, bool, std::int64_t, std::string>;

// The text an attribute stores for a typed value: "True"/"False", decimal digits, the text
// itself, or the empty text.
std::string XmlValueText(const TXmlValue& value);

std::unique_ptr<TXMLNode> NewXmlNode(std::string_view name);
TXMLNode* AppendChildNode(TXMLNode* node, std::string_view name);
// Appended after the last attribute; an attribute of the same name is not looked for.
TXMLNode::Field& AppendFieldValue(TXMLNode* node, std::string_view name, const TXmlValue& value);
inline TXMLNode::Field& AppendFieldValue(TXMLNode* node, std::string_view name, bool value) {
    return AppendFieldValue(node, name, TXmlValue(value));
}
template <std::integral Integer>
    requires(!std::same_as<Integer, bool>)
TXMLNode::Field& AppendFieldValue(TXMLNode* node, std::string_view name, Integer value) {
    return AppendFieldValue(node, name, TXmlValue(static_cast<std::int64_t>(value)));
}
inline TXMLNode::Field& AppendFieldValue(TXMLNode* node, std::string_view name, std::string_view value) {
    return AppendFieldValue(node, name, TXmlValue(std::string(value)));
}
inline TXMLNode::Field& AppendFieldValue(TXMLNode* node, std::string_view name, const char* value) {
    return AppendFieldValue(node, name, std::string_view(value));
}
inline TXMLNode::Field& AppendFieldValue(TXMLNode* node, std::string_view name, const std::string& value) {
    return AppendFieldValue(node, name, std::string_view(value));
}

int NodeChildCount(const TXMLNode* node);
// Null when the index is below 0 or not below the count.
TXMLNode* NodeChildAt(const TXMLNode* node, int index);
// Position of the first attribute with exactly this name (letter case included), or -1.
int FieldIndexOf(const TXMLNode* node, std::string_view name);
// The value of that attribute, or the empty text.
std::string FieldValueOf(const TXMLNode* node, std::string_view name);
