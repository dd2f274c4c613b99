#include "config/hotkeys_file.h"

#include "config/xml/xml_file.h"
#include "platform/framework/actions.h"

namespace {

constexpr const char* kRootName = "hotkeys";
constexpr const char* kEntryName = "hotkey";
constexpr const char* kCategory = "kivroCuts";

// Captions are matched byte for byte, and across categories: the tab strip's twins of
// "Duplicate Tab" and "Close Tab" follow their "kivroCuts" actions.
void AssignShortCut(TActionList& actions, const std::string& caption, TShortCut shortCut) {
    for (int i = 0; i < actions.Count(); ++i) {
        TAction& action = actions.Item(i);
        if (action.Caption == caption) action.ShortCut = shortCut;
    }
}

}  // namespace

void LoadHotkeys(const std::string& fileName, TActionList& actions) {
    const std::unique_ptr<TXMLNode> root = LoadNodeFromFile(fileName);
    if (root == nullptr || root->Name() != kRootName) return;
    for (const auto& child : root->Children()) {
        if (child->Name() != kEntryName) continue;
        AssignShortCut(actions, FieldValueOf(child.get(), "name"), TextToShortCut(FieldValueOf(child.get(), "hotkey")));
    }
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
