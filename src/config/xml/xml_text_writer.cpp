/*
 * Writes a node tree back to text in the form the data-file reader takes in. XmlText walks the
 * tree depth first, with AppendOpeningTag and AppendClosingTag giving each element its indented
 * lines, and every attribute value passes through EscapeXmlValue.
 */
#include "config/xml/xml_text_writer.h"

#include <vector>

namespace {

void AppendOpeningTag(std::string& out, const TXMLNode& node, std::size_t depth) {
    out.append(depth, ' ');
    out += '<';
    out += node.Name();
    for (const auto& field : node.Fields()) {
        out += ' ';
        out += field.Name;
        out += "=\"";
        out += EscapeXmlValue(field.Value);
        out += '"';
    }
    // A childless element ends itself here, so XmlText never gives it a closing tag.
    out += node.Children().empty() ? " />\r\n" : ">\r\n";
}

void AppendClosingTag(std::string& out, const TXMLNode& node, std::size_t depth) {
    out.append(depth, ' ');
    out += "</";
    out += node.Name();
    out += ">\r\n";
}

}  // namespace

// Only the characters the reader would otherwise lose are escaped. For example, a value "a\tb"
// becomes "a&#9;b", which is read back as a tab, not as a blank.
std::string EscapeXmlValue(std::string_view value) {
    std::string out;
    // This is a lower bound only: each escaped byte adds four to six bytes.
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '\t': out += "&#9;"; break;
            case '\r': out += "&#13;"; break;
            case '\n': out += "&#10;"; break;
            default: out += c;
        }
    }
    return out;
}

// Walks the tree with an explicit stack: a node is visited once on the way down and, when it has
// children, once more on the way up to close it.
std::string XmlText(const TXMLNode& root) {
    struct Visit {
        const TXMLNode* node;
        std::size_t depth;
        bool closing;
    };
    std::string out;
    std::vector<Visit> pending{{&root, 0, false}};
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        if (visit.closing) {
            AppendClosingTag(out, *visit.node, visit.depth);
            continue;
        }
        AppendOpeningTag(out, *visit.node, visit.depth);
        const auto& children = visit.node->Children();
        if (children.empty()) continue;
        // The closing visit is pushed beneath the children, so it pops only after the whole
        // subtree is written.
        pending.push_back({visit.node, visit.depth, true});
        // Children are pushed last to first, so the first child pops first: with children A and B,
        // A's subtree is written before B's.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            pending.push_back({child->get(), visit.depth + 1, false});
        }
    }
    return out;
}
