#include "config/xml/xml_text_reader.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/text/utf8.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool EndsElementName(char c) { return IsBlank(c) || c == '/' || c == '>'; }
bool EndsAttributeName(char c) { return IsBlank(c) || c == '/' || c == '=' || c == '>'; }

bool CanBeginName(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' || byte == ':' ||
           (byte >= 192 && byte != 215 && byte != 247);
}

bool IsDigitOf(char c, int base) {
    if (c >= '0' && c <= '9') return true;
    return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Any number of digits, leading zeros included; a value above the last code point gives nothing,
// and the sum never grows past it, so it cannot overflow.
std::optional<char32_t> ParseNumber(std::string_view digits, int base) {
    if (digits.empty()) return std::nullopt;
    char32_t value = 0;
    for (const char c : digits) {
        value = value * static_cast<char32_t>(base) + static_cast<char32_t>(DigitValue(c));
        if (value > 0x10FFFF) return std::nullopt;
    }
    return value;
}

// Appends the replacement of the reference at the start of `text` and returns its length, or 0
// when `text` does not start with a reference this reader knows.
std::size_t ReplaceReference(std::string_view text, std::string& out) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    for (const auto& [entity, character] : kEntities) {
        if (text.starts_with(entity)) {
            out += character;
            return entity.size();
        }
    }
    if (!text.starts_with("&#")) return 0;
    const bool hex = text.size() > 2 && text[2] == 'x';
    const int base = hex ? 16 : 10;
    const std::size_t digitsStart = hex ? 3 : 2;
    // Only the digits are scanned, so a value full of "&#" without ";" is still read in linear time.
    std::size_t end = digitsStart;
    while (end < text.size() && IsDigitOf(text[end], base)) ++end;
    if (end >= text.size() || text[end] != ';') return 0;
    const std::optional<char32_t> code = ParseNumber(text.substr(digitsStart, end - digitsStart), base);
    // A NUL would cut the value wherever it is used as a C string.
    if (!code || *code == 0 || !utf8::AppendCodePoint(out, *code)) return 0;
    return end + 1;
}

class XmlScanner {
public:
    explicit XmlScanner(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

    TXmlDocument Run() {
        while (!finished_) {
            const std::size_t open = text_.find('<', pos_);
            if (open == std::string_view::npos) break;
            pos_ = open;
            const std::string_view rest = text_.substr(pos_);
            if (rest.starts_with("<?")) {
                SkipPast("?>", 2);
            } else if (rest.starts_with("<!--")) {
                SkipPast("-->", 4);
            } else if (rest.starts_with("<![CDATA[")) {
                SkipPast("]]>", 9);
            } else if (rest.starts_with("<!")) {
                SkipDeclaration();
            } else if (rest.starts_with("</")) {
                ReadEndTag();
            } else {
                ReadStartTag();
            }
        }
        return {std::move(root_), finished_};
    }

private:
    bool AtEnd() const { return pos_ >= text_.size(); }

    void SkipPast(std::string_view marker, std::size_t openerLength) {
        const std::size_t found = text_.find(marker, pos_ + openerLength);
        pos_ = found == std::string_view::npos ? text_.size() : found + marker.size();
    }

    // A document type declaration, with its internal subset and quoted texts.
    void SkipDeclaration() {
        int depth = 0;
        for (pos_ += 2; !AtEnd(); ++pos_) {
            const char c = text_[pos_];
            if (c == '"' || c == '\'') {
                const std::size_t close = text_.find(c, pos_ + 1);
                if (close == std::string_view::npos) break;
                pos_ = close;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']') {
                depth = std::max(0, depth - 1);
            } else if (c == '>' && depth == 0) {
                ++pos_;
                return;
            }
        }
        pos_ = text_.size();
    }

    void ReadEndTag() {
        SkipPast(">", 2);
        if (open_.empty()) return;  // an end tag before the root means nothing
        open_.pop_back();
        if (open_.empty()) finished_ = true;  // nothing after the root is read
    }

    void ReadStartTag() {
        const std::size_t nameStart = pos_ + 1;
        std::size_t nameEnd = nameStart;
        while (nameEnd < text_.size() && !EndsElementName(text_[nameEnd])) ++nameEnd;
        if (nameEnd == nameStart) {  // a lone "<" in text
            ++pos_;
            return;
        }
        TXMLNode* node = Attach(text_.substr(nameStart, nameEnd - nameStart));
        pos_ = nameEnd;
        const bool empty = ReadAttributes(*node);
        if (!empty) {
            open_.push_back(node);
        } else if (open_.empty()) {
            finished_ = true;  // the root closed itself
        }
    }

    TXMLNode* Attach(std::string_view name) {
        if (!root_) {
            root_ = std::make_unique<TXMLNode>(name);
            return root_.get();
        }
        return &open_.back()->AddChild(name);
    }

    // Moves past the ">" at `close`; the tag is an empty-element tag when a "/" stands before it.
    bool EndTagAt(std::size_t close) {
        pos_ = close + 1;
        return close > 0 && text_[close - 1] == '/';
    }

    bool SkipToTagEnd() {
        const std::size_t close = text_.find('>', pos_);
        if (close == std::string_view::npos) {
            pos_ = text_.size();
            return false;
        }
        return EndTagAt(close);
    }

    // Reads the attributes up to the end of the tag; true for an empty-element tag.
    bool ReadAttributes(TXMLNode& node) {
        for (;;) {
            while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
            if (AtEnd()) return false;
            const char c = text_[pos_];
            if (c == '>') return EndTagAt(pos_);
            if (c == '/') {
                SkipToTagEnd();
                return true;
            }
            if (!CanBeginName(c)) return SkipToTagEnd();

            const std::size_t nameStart = pos_;
            while (!AtEnd() && !EndsAttributeName(text_[pos_])) ++pos_;
            const std::string_view name = text_.substr(nameStart, pos_ - nameStart);
            if (!SkipTo("=")) return TagEndedWhileSkipping();
            ++pos_;
            if (!SkipTo("\"'")) return TagEndedWhileSkipping();
            const char quote = text_[pos_++];
            std::size_t close = text_.find(quote, pos_);
            if (close == std::string_view::npos) close = text_.size();
            node.AddField(name, DecodeXmlValue(text_.substr(pos_, close - pos_)));
            pos_ = std::min(close + 1, text_.size());
        }
    }

    // Moves to the next of the given characters; stops early at a ">" or the end of the text.
    bool SkipTo(std::string_view wanted) {
        while (!AtEnd()) {
            const char c = text_[pos_];
            if (wanted.find(c) != std::string_view::npos) return true;
            if (c == '>') return false;
            ++pos_;
        }
        return false;
    }

    bool TagEndedWhileSkipping() { return AtEnd() ? false : EndTagAt(pos_); }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::unique_ptr<TXMLNode> root_;
    std::vector<TXMLNode*> open_;
    bool finished_ = false;
};

}  // namespace

std::string DecodeXmlValue(std::string_view raw) {
    std::string blanked(raw);
    std::replace_if(blanked.begin(), blanked.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    std::string out;
    out.reserve(blanked.size());
    const std::string_view view = blanked;
    for (std::size_t pos = 0; pos < view.size();) {
        if (view[pos] == '&') {
            if (const std::size_t length = ReplaceReference(view.substr(pos), out)) {
                pos += length;
                continue;
            }
        }
        out += view[pos++];
    }
    return out;
}

TXmlDocument ReadXmlDocument(std::string_view text) { return XmlScanner(text).Run(); }

std::unique_ptr<TXMLNode> ReadXmlText(std::string_view text) { return ReadXmlDocument(text).root; }
