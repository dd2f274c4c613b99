// Reads arbitrary bytes as a data file. Whatever tree comes out must be written and read back
// unchanged: names and values survive the text form.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/xml/xml_text_reader.h"
#include "config/xml/xml_text_writer.h"

namespace {

bool SameTree(const TXMLNode& a, const TXMLNode& b) {
    if (a.Name() != b.Name() || a.Fields().size() != b.Fields().size() ||
        a.Children().size() != b.Children().size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.Fields().size(); ++i) {
        if (a.Fields()[i].Name != b.Fields()[i].Name || a.Fields()[i].Value != b.Fields()[i].Value) return false;
    }
    for (std::size_t i = 0; i < a.Children().size(); ++i) {
        if (!SameTree(*a.Children()[i], *b.Children()[i])) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto root = ReadXmlText(text);
    if (!root) return 0;
    const std::string written = XmlText(*root);
    const auto reread = ReadXmlText(written);
    if (!reread || !SameTree(*root, *reread) || XmlText(*reread) != written) std::abort();
    return 0;
}
