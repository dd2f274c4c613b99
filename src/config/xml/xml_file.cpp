#include "config/xml/xml_file.h"

#include "config/xml/xml_text_reader.h"
#include "config/xml/xml_text_writer.h"
#include "platform/framework/save_file.h"

void SaveNodeToFile(const TXMLNode* node, const std::string& fileName) {
    SaveFileAtomically(fileName, XmlText(*node));
}

std::unique_ptr<TXMLNode> LoadNodeFromFile(const std::string& fileName) {
    const std::optional<std::string> content = ReadWholeFile(fileName);
    if (!content) return nullptr;
    return ReadXmlText(*content);
}
