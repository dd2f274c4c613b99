#pragma once

// The text form of a data file: no declaration, one element per line indented by one blank per
// level, attributes in the order appended, " />" for an element without children, CR LF line
// ends. In values, '"', '&', tab, CR and LF are written as references so that every value reads
// back as it was; anything else is written byte for byte.

#include <string>
#include <string_view>

#include "config/xml/xml_node.h"

std::string XmlText(const TXMLNode& root);

std::string EscapeXmlValue(std::string_view value);
