#include "config/xml/xml_node.h"

#include "platform/text/ascii.h"

TXMLNode::TXMLNode(std::string_view name) : name_(ascii::ToLower(name)) {}

TXMLNode::~TXMLNode() {
    std::vector<std::unique_ptr<TXMLNode>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<TXMLNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children_) pending.push_back(std::move(child));
        node->children_.clear();
    }
}

TXMLNode::Field& TXMLNode::AddField(std::string_view name, std::string value) {
    return fields_.emplace_back(Field{std::string(name), std::move(value)});
}

TXMLNode& TXMLNode::AddChild(std::string_view name) {
    return *children_.emplace_back(std::make_unique<TXMLNode>(name));
}

std::string XmlValueText(const TXmlValue& value) {
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "True" : "False";
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return {};
}

std::unique_ptr<TXMLNode> NewXmlNode(std::string_view name) { return std::make_unique<TXMLNode>(name); }

TXMLNode* AppendChildNode(TXMLNode* node, std::string_view name) { return &node->AddChild(name); }

TXMLNode::Field& AppendFieldValue(TXMLNode* node, std::string_view name, const TXmlValue& value) {
    return node->AddField(name, XmlValueText(value));
}

int NodeChildCount(const TXMLNode* node) { return static_cast<int>(node->Children().size()); }

TXMLNode* NodeChildAt(const TXMLNode* node, int index) {
    if (index < 0 || index >= NodeChildCount(node)) return nullptr;
    return node->Children()[static_cast<std::size_t>(index)].get();
}

int FieldIndexOf(const TXMLNode* node, std::string_view name) {
    const auto& fields = node->Fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].Name == name) return static_cast<int>(i);
    }
    return -1;
}

std::string FieldValueOf(const TXMLNode* node, std::string_view name) {
    const int index = FieldIndexOf(node, name);
    return index < 0 ? std::string() : node->Fields()[static_cast<std::size_t>(index)].Value;
}
