#pragma once

// The name filter of both panes: per pane the compiled mask, the pattern in force, the text the
// typed filter was applied with and the text the toggle brings back. Every operation acts on the
// active pane; the filter box shows its text, and its colour tells whether a filter is on.
//
// A pane is filtered exactly when its applied pattern is neither empty nor "*". Each pane is
// judged by its own filter, whichever pane is active while it lists.

#include <QColor>
#include <memory>
#include <string>

#include "window/mask.h"

class QComboBox;
class TNamespace;

// The filter box's colour while a filter is shown as active.
inline QColor ActiveFilterColor() { return QColor(255, 255, 0); }

class TMaskInfo {
public:
    explicit TMaskInfo(QComboBox* filterBox);

    // By pane number, 1 and 2 (entry 0 is unused).
    std::unique_ptr<TMask> Mask[3];
    std::string Applied[3];  // the text with "*" added at both ends where missing; empty: none
    std::string Saved[3];    // set only by the toggle, never emptied
    std::string Typed[3];    // the text last applied, as typed; empty after clearing or toggling off

    // Applies a filter text to the active pane, which then lists its items again. A text that is
    // no valid pattern is told in a message box and changes nothing; false then.
    bool ApplyMask(const std::string& text, bool force);
    // Removes the active pane's filter, if it has one.
    void ClearMask();
    // Switches the active pane's filter off, remembering its text, or back on.
    void ToggleMask();
    // Whether the item passes the filter of the pane that lists it, tested by its own name in its
    // folder (a volume by the short name it is shown with).
    bool MaskMatches(int pane, const TNamespace& item) const;
    // Adds the text to the box's history unless the history holds exactly that text.
    void AddToFilterList(const std::string& text);
    // Shows the active pane's text and colour in the filter box.
    void ShowActiveMask();
    const std::string& GetAppliedMask() const;

private:
    void ShowColor(bool active);
    static void Relist(int pane);

    QComboBox* box_;
};

extern TMaskInfo* MaskInfo;
