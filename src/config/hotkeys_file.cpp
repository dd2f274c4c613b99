#include "config/hotkeys_file.h"

#include "config/stored_value.h"
#include "config/xml/xml_file.h"
#include "platform/framework/actions.h"

namespace {

constexpr const char* kRootName = "hotkeys";
constexpr const char* kEntryName = "hotkey";
constexpr const char* kCategory = "kivroCuts";

// Captions are matched byte for byte, and across categories: the tab strip's twins of
// "Duplicate Tab" and "Close Tab" follow their "kivroCuts" actions.
// Answers whether any action took it.
bool AssignShortCut(TActionList& actions, const std::string& caption, TShortCut shortCut) {
    bool assigned = false;
    for (int i = 0; i < actions.Count(); ++i) {
        TAction& action = actions.Item(i);
        if (action.Caption != caption) continue;
        action.ShortCut = shortCut;
        assigned = true;
    }
    return assigned;
}

// The empty text is how the file says "no shortcut"; blanks are what the reader makes of line breaks.
bool SaysNoShortCut(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

std::vector<std::string> LoadHotkeys(const std::string& fileName, TActionList& actions) {
    std::vector<std::string> replaced;
    const std::unique_ptr<TXMLNode> root = LoadNodeFromFile(fileName);
    if (root == nullptr || root->Name() != kRootName) return replaced;
    for (const auto& child : root->Children()) {
        if (child->Name() != kEntryName) continue;
        const std::string caption = FieldValueOf(child.get(), "name");
        const std::string text = FieldValueOf(child.get(), "hotkey");
        const TShortCut shortCut = TextToShortCut(text);
        // A name no action has is dropped by the next save as well, so only a lost shortcut is told.
        if (AssignShortCut(actions, caption, shortCut) && shortCut == 0 && !SaysNoShortCut(text)) {
            replaced.push_back(ReplacedValueLine(fileName, std::string(kEntryName) + " name=\"" + caption + "\"",
                                                 "hotkey", text, "the command has no shortcut"));
        }
    }
    return replaced;
}

void SaveHotkeys(const std::string& fileName, TActionList& actions) {
    const std::unique_ptr<TXMLNode> root = NewXmlNode(kRootName);
    for (int i = 0; i < actions.Count(); ++i) {
        const TAction& action = actions.Item(i);
        if (action.Category != kCategory) continue;
        TXMLNode* entry = AppendChildNode(root.get(), kEntryName);
        AppendFieldValue(entry, "name", action.Caption);
        AppendFieldValue(entry, "hotkey", ShortCutToText(action.ShortCut));
    }
    SaveNodeToFile(root.get(), fileName);
}
