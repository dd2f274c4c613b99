#pragma once

// What the file actions need of the pane they act for, and no more: the selected items in display
// order, the item under a point or of a name, the folder shown, opening and renaming an item, and
// the widget their menus, boxes and operations belong to. The pane gives them this and they know
// nothing else of it, so the actions do not depend on the pane's class.

#include <QPoint>
#include <string>
#include <vector>

#include "platform/explorer/pane_handles.h"

class QWidget;
class TNamespace;

class PaneFileActionsHost {
public:
    virtual ~PaneFileActionsHost() = default;

    // Menus open over it; boxes and file operations belong to its window.
    virtual QWidget& Widget() = 0;
    virtual std::vector<std::string> SelectedPathList() const = 0;
    virtual TEasyItem FirstSelectedItem() = 0;
    virtual TEasyItem NextSelectedItem(TEasyItem item) = 0;
    // Null for an empty handle.
    virtual const TNamespace* ItemNamespace(TEasyItem item) const = 0;
    virtual TEasyItem ItemAtViewportPoint(QPoint point) = 0;
    // The listed item of this parsing name; an empty handle once it is no longer listed.
    virtual TEasyItem ItemForPath(const std::string& parsingName) = 0;
    virtual const TNamespace& CurrentFolder() const = 0;
    // As a double click would.
    virtual void OpenItem(TEasyItem item) = 0;
    // Starts renaming the item in place.
    virtual void EditItem(TEasyItem item) = 0;
};
