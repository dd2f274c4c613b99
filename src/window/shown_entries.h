#pragma once

// The drop-down lists of the editable tool bar boxes (layouts, favourites, filter) hold names read
// from data files: their lists show them with control characters and direction marks written out.
// The entries' texts stay real, since picking one puts it into the box, where it is acted on.

class QComboBox;

void ShowEntriesWrittenOut(QComboBox& box);
