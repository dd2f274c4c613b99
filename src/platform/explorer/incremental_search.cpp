/*
 * Matches typed text against item captions without building strings. StartsWithFolded walks a
 * caption's UTF-8 bytes beside the case-folded code points of the text, and CaptionStartsWith
 * picks which caption to walk. TSearchMatches keeps the text and the current matches, so each
 * further key only narrows the last result; Clear starts a new text, and Forget must follow any
 * change to the model.
 */
#include "platform/explorer/incremental_search.h"

#include <QChar>
#include <QList>

#include "platform/text/utf8.h"

namespace {

// An empty text matches every caption; a caption that runs out before the text does not match.
bool StartsWithFolded(std::string_view caption, std::u32string_view foldedText) {
    std::size_t pos = 0;
    for (const char32_t wanted : foldedText) {
        if (pos >= caption.size()) return false;
        const auto byte = static_cast<unsigned char>(caption[pos]);
        if (byte < 0x80) {
            // Most names are ASCII: folding them is lowering the capitals.
            const char32_t lower = byte >= 'A' && byte <= 'Z' ? byte + 32u : byte;
            if (lower != wanted) return false;
            ++pos;
            continue;
        }
        const std::size_t length = utf8::CharLength(caption, pos);
        // Any other byte starts one character of CharLength bytes, decoded and folded the same way
        // as the typed text.
        if (QChar::toCaseFolded(utf8::CodePointAt(caption, pos, length)) != wanted) return false;
        pos += length;
    }
    return true;
}

}  // namespace

bool CaptionStartsWith(const TNamespace& item, std::u32string_view foldedText) {
    // A file's caption is its name; other items have captions of their own.
    if (item.Kind() == ItemKind::File) return StartsWithFolded(TFolderModel::KeyOf(item), foldedText);
    return StartsWithFolded(item.DisplayName(), foldedText);
}

void TSearchMatches::Clear() {
    text_.clear();
    folded_.clear();
    valid_ = false;
}

const std::vector<int>& TSearchMatches::Type(const QString& typed, const TFolderModel& model) {
    text_ += typed;
    for (const char32_t codePoint : typed.toUcs4()) folded_ += QChar::toCaseFolded(codePoint);
    if (valid_) {
        // Whatever matches the longer text matched the shorter one.
        std::erase_if(matches_, [&](int index) { return !CaptionStartsWith(model.At(index), folded_); });
        return matches_;
    }
    matches_.clear();
    for (int index = 0; index < model.Count(); ++index) {
        if (CaptionStartsWith(model.At(index), folded_)) matches_.push_back(index);
    }
    valid_ = true;
    return matches_;
}
