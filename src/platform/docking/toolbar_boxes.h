#pragma once

// The four toolbar boxes whose width the user sets as a percentage of a base width: their width as
// it is kept and set, and the whole-number arithmetic between widths and percentages (a half goes
// to the even neighbour).

class QWidget;

// The width of one of the toolbar boxes (path, filter, layouts, favourites) as settings.xml keeps
// it, and setting it so that the tool bar keeps it. Shared with whatever else resizes the boxes.
int ToolbarBoxWidth(const QWidget& box);
void SetToolbarBoxWidth(QWidget& box, int width);
// Lets the box be drawn narrower than its width, down to `narrowest`, where its tool bar is short
// of room; its width stays the one set (and kept in settings.xml). The box's size hint must ask
// for its maximum width (TNarrowingBox).
void AllowNarrowerToolbarBox(QWidget& box, int narrowest);

struct ResizableBox {
    QWidget* box = nullptr;  // null for a toolbar without such a box
    int baseWidth = 0;       // the width that counts as 100 percent
};

// Width ÷ base × 100 and base × percent ÷ 100, rounded half to even; a base of 0 gives 0.
int PercentOfBase(int width, int baseWidth);
int WidthOfPercent(int percent, int baseWidth);
