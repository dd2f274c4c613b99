#include "platform/explorer/item_icons.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

TNamespace FileNamed(const std::string& name, bool folder = false, bool brokenLink = false) {
    FileFacts facts;
    facts.isFolder = folder;
    facts.isLink = brokenLink;
    facts.isBrokenLink = brokenLink;
    return TNamespace::File("/nowhere/" + name, facts);
}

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

}  // namespace
