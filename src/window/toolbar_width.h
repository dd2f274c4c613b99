#pragma once

// The four toolbar boxes whose width the user sets as a percentage of a base width, found by the
// Tag of the toolbar that holds them, and the whole-number arithmetic between widths and
// percentages (a half goes to the even neighbour).

class QWidget;
class TForm1;

struct ResizableBox {
    QWidget* box = nullptr;  // null for a toolbar without such a box
    int baseWidth = 0;       // the width that counts as 100 percent
};

ResizableBox ResizableBoxOf(const TForm1& form, int toolbarTag);

// Width ÷ base × 100 and base × percent ÷ 100, rounded half to even; a base of 0 gives 0.
int PercentOfBase(int width, int baseWidth);
int WidthOfPercent(int percent, int baseWidth);
