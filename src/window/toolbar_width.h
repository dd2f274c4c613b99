#pragma once

// The width command of the toolbars that hold a resizable box.

#include "platform/docking/toolbar_boxes.h"

class TForm1;

// The box of the toolbar with that Tag in the form, with its base width.
ResizableBox ResizableBoxOf(const TForm1& form, int toolbarTag);
