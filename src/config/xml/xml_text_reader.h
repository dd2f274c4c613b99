#pragma once

// The lenient reader of the data files. The first element is the root; element names are
// lower-cased; attribute values may be quoted with " or '; an end tag closes whatever element is
// open; declarations, comments, processing instructions, CDATA and text are passed over; a text
// that ends early yields what was read. Values: tab, CR and LF become blanks, then the text is
// taken as UTF-8 (as Windows-1252 when it is not valid UTF-8), then the five predefined entities
// and numeric character references are replaced.

#include <memory>
#include <string>
#include <string_view>

#include "config/xml/xml_node.h"

// The root, or null when the text holds no element. Reading stops at the first NUL byte.
std::unique_ptr<TXMLNode> ReadXmlText(std::string_view text);

std::string DecodeXmlValue(std::string_view raw);
