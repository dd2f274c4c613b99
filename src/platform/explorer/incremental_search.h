#pragma once

// The items an incremental search may stop at: those whose caption begins with the typed text,
// letter case aside. Each further key of the same text only looks again at the items that matched
// so far, and captions are compared where they lie, decoded on the fly, without making strings:
// typing stays quick in folders of a hundred thousand items.

#include <QString>
#include <string>
#include <vector>

#include "platform/explorer/folder_model.h"

class TSearchMatches {
public:
    const QString& Text() const { return text_; }
    // Starts a new text.
    void Clear();
    // The listing changed: the next key looks at every item again.
    void Forget() { valid_ = false; }
    // Adds the typed characters to the text and answers the model indices of the items whose
    // caption begins with the whole text, in model order.
    const std::vector<int>& Type(const QString& typed, const TFolderModel& model);

private:
    QString text_;
    std::u32string folded_;  // the text, case-folded code points
    std::vector<int> matches_;
    bool valid_ = false;
};

// Whether the caption of the item begins with the text, whose code points are already
// case-folded; bytes of the name that are not UTF-8 count as U+FFFD, as shown.
bool CaptionStartsWith(const TNamespace& item, std::u32string_view foldedText);
