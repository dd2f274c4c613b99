#pragma once

// The main window's placement as settings.xml keeps it: read from the window, and put into it one
// value at a time. The window's outer size and the right pane's width can only be given once the
// window is laid out and framed, so each waits for that where it must.

#include "config/settings_store.h"

class TForm1;

TWindowPlacement PlacementOfWindow(const TForm1& form, bool locked);

void MoveLeft(TForm1& form, int left);
void MoveTop(TForm1& form, int top);
// The outer size, frame included.
void ResizeWidth(TForm1& form, int width);
void ResizeHeight(TForm1& form, int height);
int RightFrameWidth(const TForm1& form);
void SetRightFrameWidth(TForm1& form, int width);

// Mends a stored placement that would leave the window where the user cannot get hold of it, for
// the form's least size.
void KeepTitleBarReachable(TWindowPlacement& placement, const TForm1& form);
void CentreOnScreen(TForm1& form);
