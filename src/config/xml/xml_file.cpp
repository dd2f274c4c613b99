#include "config/xml/xml_file.h"

#include "config/xml/xml_text_reader.h"
#include "config/xml/xml_text_writer.h"
#include "platform/framework/data_file_reader.h"
#include "platform/framework/save_file.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"

namespace {

// Enough to recognise a name, little enough that random bytes cannot flood a message.
constexpr std::size_t kShownNameBytes = 40;

std::string ShownName(const std::string& name) {
    const std::string shown = utf8::WithControlsEscaped(utf8::CutAtCharacter(name, kShownNameBytes));
    return name.size() > kShownNameBytes ? shown + "..." : shown;
}

}  // namespace

void SaveNodeToFile(const TXMLNode* node, const std::string& fileName) {
    SaveFileAtomically(fileName, XmlText(*node));
}

std::unique_ptr<TXMLNode> LoadNodeFromFile(const std::string& fileName) {
    TDataFileRead content = ReadDataFile(fileName);
    if (content.outcome != TDataFileRead::Outcome::Read) return nullptr;
    return ReadXmlText(content.bytes);
}

std::string XmlDataFileProblem(const std::string& fileName, std::string_view rootName) {
    const TDataFileRead content = ReadDataFile(fileName);
    if (content.outcome == TDataFileRead::Outcome::Missing) return {};
    if (content.outcome == TDataFileRead::Outcome::Refused) return content.problem;
    if (content.bytes.empty()) return "it is empty";
    const TXmlDocument document = ReadXmlDocument(content.bytes);
    // The reader stops at a NUL: UTF-16 text or binary data.
    const bool holdsNul = content.bytes.find('\0') != std::string::npos;
    if (document.root == nullptr) {
        return holdsNul ? "it is not plain text (it holds NUL bytes, as UTF-16 or binary data do)"
                        : "it holds no element";
    }
    if (document.root->Name() != rootName) {
        return Format("its root element is <%s>, not <%s>", {ShownName(document.root->Name()), std::string(rootName)});
    }
    if (!document.complete) {
        return holdsNul ? "it holds NUL bytes, and what follows the first of them is lost"
                        : "it ends before its root element is closed";
    }
    return {};
}
