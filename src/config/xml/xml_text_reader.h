#pragma once

// The lenient reader of the data files. The first element is the root; element names are
// lower-cased; attribute values may be quoted with " or '; an end tag closes whatever element is
// open; declarations, comments, processing instructions, CDATA and text are passed over; a text
// that ends early yields what was read. Values: tab, CR and LF become blanks, then the five
// predefined entities and numeric character references (any number of digits, leading zeros
// included, up to the last code point) are replaced. Values are byte strings: bytes that are not
// valid UTF-8 are kept as they are, so that every path comes back as it was written.
//
// Two readings where the rules say nothing: a "<" followed directly by a blank, a tab, a line
// break or ">" (a tag without a name) is text, not a tag; an attribute whose "=" or opening quote is never reached before the
// ">" of its tag is left out (the tag ends there).

#include <memory>
#include <string>
#include <string_view>

#include "config/xml/xml_node.h"

struct TXmlDocument {
    std::unique_ptr<TXMLNode> root;  // null when the text holds no element
    bool complete = false;           // the root was closed before the text ended
};

// Reading stops at the first NUL byte.
TXmlDocument ReadXmlDocument(std::string_view text);
// The root alone.
std::unique_ptr<TXMLNode> ReadXmlText(std::string_view text);

std::string DecodeXmlValue(std::string_view raw);
