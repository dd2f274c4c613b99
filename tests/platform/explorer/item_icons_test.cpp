#include "platform/explorer/item_icons.h"

#include <gtest/gtest.h>

#include <QImage>

#include "support/temp_folder.h"

namespace {

TNamespace FileNamed(const std::string& name, bool folder = false, bool brokenLink = false, bool link = false) {
    FileFacts facts;
    facts.isFolder = folder;
    facts.isLink = brokenLink || link;
    facts.isBrokenLink = brokenLink;
    return TNamespace::File("/nowhere/" + name, facts);
}

QImage Picture(const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage(); }

TEST(ItemIcons, NamesComeFromTheKindAndTheMimeTypeOfTheName) {
    const struct {
        TNamespace item;
        QString icon;
    } cases[] = {
        {TNamespace::Computer(), "computer"},
        {TNamespace::Desktop(), "user-desktop"},
        {TNamespace::Volume("/media/usb", "USB"), "drive-harddisk"},
        {FileNamed("photos", true), "folder"},
        {FileNamed("notes.txt"), "text-plain"},
        {FileNamed("picture.JPG"), "image-jpeg"},
        {FileNamed("gone", false, true), "emblem-unreadable"},
    };
    for (const auto& c : cases) EXPECT_EQ(ItemIcons::IconNameFor(c.item), c.icon) << c.item.ParsingName();
    EXPECT_EQ(ItemIcons::GenericIconNameFor(FileNamed("notes.txt")), "text-x-generic");
}

// Without any icon theme (as here) the style's icons stand in; an icon is never missing.
TEST(ItemIcons, EveryItemGetsAnIcon) {
    ItemIcons icons;
    for (const TNamespace& item : {TNamespace::Computer(), FileNamed("a.txt"), FileNamed("dir", true),
                                    FileNamed("no-extension"), FileNamed("gone", false, true)}) {
        EXPECT_FALSE(icons.IconFor(item).isNull()) << item.ParsingName();
    }
}

// Without a theme the style's pictures show whether an item is a link. Whatever was shown before,
// an item gets the picture it would get first in a fresh session.
TEST(ItemIcons, LinkedAndPlainItemsKeepTheirOwnPictures) {
    QIcon::setThemeSearchPaths({});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(QString());
    const struct {
        const char* kind;
        TNamespace plain;
        TNamespace linked;
    } cases[] = {
        {"folder", FileNamed("plain", true), FileNamed("linked", true, false, true)},
        {"file", FileNamed("plain.txt"), FileNamed("linked.txt", false, false, true)},
    };
    for (const auto& c : cases) {
        const QImage plain = Picture(ItemIcons().IconFor(c.plain));
        const QImage linked = Picture(ItemIcons().IconFor(c.linked));
        ASSERT_NE(plain, linked) << c.kind;  // otherwise the case shows nothing
        for (const bool linkedFirst : {false, true}) {
            ItemIcons icons;
            const TNamespace& first = linkedFirst ? c.linked : c.plain;
            const TNamespace& second = linkedFirst ? c.plain : c.linked;
            const QImage& firstPicture = linkedFirst ? linked : plain;
            const QImage& secondPicture = linkedFirst ? plain : linked;
            EXPECT_EQ(Picture(icons.IconFor(first)), firstPicture) << c.kind << " first, linked first " << linkedFirst;
            EXPECT_EQ(Picture(icons.IconFor(second)), secondPicture) << c.kind << " second, linked first " << linkedFirst;
            EXPECT_EQ(Picture(icons.IconFor(first)), firstPicture) << c.kind << " again, linked first " << linkedFirst;
        }
    }
}

// An entry re-read under the same name may have become something else (a file replaced by a
// folder, a link, a link whose target went away): it gets the picture of what it is now, the one
// a fresh session would give it, not the one remembered for its name.
TEST(ItemIcons, AnEntryThatChangesGetsThePictureOfWhatItIsNow) {
    QIcon::setThemeSearchPaths({});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(QString());
    const TNamespace states[] = {FileNamed("report"), FileNamed("report", true), FileNamed("report", false, false, true),
                                 FileNamed("report", false, true), FileNamed("report", true, false, true)};
    ItemIcons icons;
    for (const bool again : {false, true}) {
        for (const TNamespace& state : states) {
            EXPECT_EQ(Picture(icons.IconFor(state)), Picture(ItemIcons().IconFor(state)))
                << "folder " << state.IsFolder() << ", link " << state.Facts().isLink << ", broken "
                << state.Facts().isBrokenLink << ", again " << again;
        }
    }
}

}  // namespace
