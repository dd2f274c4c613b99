#pragma once

// The main window's small button images, addressed by index. A speed button shows the image at its
// index and, while the pointer is over it, the one after: each button owns a pair.

#include <QPixmap>
#include <vector>

class QStyle;
class QToolButton;

class TImageList {
public:
    void Add(QPixmap image) { images_.push_back(std::move(image)); }
    int Count() const { return static_cast<int>(images_.size()); }
    const QPixmap& Image(int index) const { return images_.at(static_cast<std::size_t>(index)); }

private:
    std::vector<QPixmap> images_;
};

constexpr int kTinyImageSize = 16;

// Images from the desktop's icon theme, falling back on the style's own; every hover image is its
// button's image lightened.
TImageList MakeTinyImages(const QStyle& style);

// Shows the image at `index`, and the one after it while hovered, and no caption.
void SetButtonImage(QToolButton& button, const TImageList& images, int index);
