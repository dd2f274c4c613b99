/*
 * Checks TTabLayout and TTabFavorites, which keep named tab layouts and named single-tab
 * favourites in XML files and load them into a TDblClickTabControl strip. LooseStrip builds a
 * strip with no window, and the LayoutFiles fixture supplies one temp folder, the two file paths
 * and a store of each kind. The tests cover listing names, A-to-Z case folding, adding and
 * replacing entries at the end, what a rewrite keeps, and stores that must raise an Exception
 * naming the file while leaving it unchanged. LayoutInWindow loads layouts into the main window to
 * check where each pane browses and which tab ends selected.
 */
#include "config/layout_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/data_folder.h"
#include "platform/framework/exceptions.h"
#include "support/main_window.h"
#include "support/temp_folder.h"
#include "window/main_form.h"
#include "window/tab_strip.h"

namespace {

using Names = std::vector<std::string>;

// Every line, the last included, is followed by CR LF, which matches how the stores write. For
// example, Lines({"<a />"}) is "<a />\r\n".
std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) text.append(line).append("\r\n");
    return text;
}

// A strip of its own: no window, so no second pane and no pane follows the selection.
class LooseStrip {
public:
    explicit LooseStrip(const std::vector<std::string>& paths = {}) {
        // Each tab's short name is "short " plus its path, which is what the stored files below
        // show as shortname.
        for (const std::string& path : paths) strip.InternalAddTab("short " + path, path, std::nullopt);
    }
    TDblClickTabControl strip;
};

class LayoutFiles : public testing::Test {
protected:
    // Declared before layouts and favorites, which are built from it, because members initialise
    // in declaration order.
    TempFolder folder;
    std::string layouts = folder / "layouts.xml";
    std::string favorites = folder / "favorites.xml";
    TTabLayout layoutStore;
    TTabFavorites favoriteStore;
};

// Missing, empty, element-less and foreign-root files all list no names. Element names match in
// any case, entries of the other kind are skipped, duplicates are kept, and an entry without a
// name attribute lists as "".
TEST_F(LayoutFiles, NamesAreListedInFileOrderFromUsableFilesOnly) {
    struct Case {
        const char* what;
        std::optional<std::string> content;  // none: no file at all
        Names layoutNames;
        Names favoriteNames;
    };
    const Case cases[] = {
        {"missing file", std::nullopt, {}, {}},
        {"empty file", "", {}, {}},
        {"no element", "just text", {}, {}},
        {"foreign root", "<settings><layout name=\"a\"/><favorite name=\"b\"/></settings>", {}, {}},
        {"capital letters in element names, duplicates and an unnamed entry",
         "<Layouts><LAYOUT name=\"Work\"/><other name=\"x\"/><layout/><Layout name=\"Work\"/></Layouts>",
         {"Work", "", "Work"},
         {}},
        {"attribute names are exact", "<layouts><layout NAME=\"Upper\"/></layouts>", {""}, {}},
        {"favourites", "<favorites><favorite name=\"b\"/><layout name=\"x\"/><favorite name=\"a\"/></favorites>", {},
         {"b", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's folder is shared by all cases, so both files are removed first. A "missing
        // file" case then really has none, and std::remove on an absent file only fails.
        std::remove(layouts.c_str());
        std::remove(favorites.c_str());
        if (c.content) {
            // Both files get the same content, so each store meets the entries it must pass over.
            WriteTextFile(layouts, *c.content);
            WriteTextFile(favorites, *c.content);
        }
        EXPECT_EQ(layoutStore.LoadNames(layouts), c.layoutNames);
        EXPECT_EQ(favoriteStore.LoadNames(favorites), c.favoriteNames);
    }
}

// Only A to Z are compared without case; every other byte must be equal. A trailing space or a
// prefix does not match, and the empty name is refused. When no layout matches, the strip keeps
// its "/before" tab.
TEST_F(LayoutFiles, NamesMatchWithOnlyTheLettersAToZFolded) {
    WriteTextFile(layouts, "<layouts>"
                           "<layout name=\"Work\"><tab shortname=\"w\" longname=\"/work\"/></layout>"
                           "<layout name=\"\xC3\x89t\xC3\xA9\"><tab shortname=\"e\" longname=\"/summer\"/></layout>"
                           "<layout NAME=\"Upper\"><tab longname=\"/upper\"/></layout>"
                           "</layouts>");
    struct Case {
        std::string asked;
        bool found;
        std::string path;
    };
    const Case cases[] = {
        {"Work", true, "/work"},
        {"work", true, "/work"},
        {"WORK", true, "/work"},
        {"work ", false, ""},
        {"Wor", false, ""},
        {"\xC3\x89t\xC3\xA9", true, "/summer"},
        {"\xC3\xA9t\xC3\xA9", false, ""},  // é is not É: only A-Z fold
        {"Upper", false, ""},              // the attribute is "NAME", not "name"
        {"", false, ""},                   // refused, even though a layout without a name exists
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // A fresh strip per case, so a match in one case cannot change what the next expects.
        LooseStrip tabs({"/before"});
        EXPECT_EQ(layoutStore.LoadLayout(layouts, c.asked, &tabs.strip), c.found);
        const std::vector<std::string> expected = c.found ? Names{c.path} : Names{"/before"};
        EXPECT_EQ(tabs.strip.FullPaths(), expected);
    }
}

// "TWICE" is the last match for "twice", so its two tabs replace the strip's tabs. The <other>
// element is skipped, and a tab without longname gets an empty path. An empty layout leaves no tab
// and index -1.
TEST_F(LayoutFiles, LoadingReplacesTheTabsWithTheLastLayoutOfTheName) {
    WriteTextFile(layouts, "<layouts>"
                           "<layout name=\"twice\"><tab shortname=\"a\" longname=\"/a\"/></layout>"
                           "<layout name=\"none\"/>"
                           "<layout name=\"TWICE\"><tab shortname=\"b\" longname=\"/b\"/><tab shortname=\"c\"/>"
                           "<other longname=\"/skipped\"/></layout>"
                           "</layouts>");
    LooseStrip tabs({"/x", "/y"});
    ASSERT_TRUE(layoutStore.LoadLayout(layouts, "twice", &tabs.strip));
    EXPECT_EQ(tabs.strip.FullPaths(), (Names{"/b", ""}));  // a tab without longname has an empty path
    EXPECT_EQ(tabs.strip.ShortPaths(), (Names{"b", "c"}));
    EXPECT_EQ(tabs.strip.TabIndex(), 1);  // one pane: the last tab

    ASSERT_TRUE(layoutStore.LoadLayout(layouts, "none", &tabs.strip));
    EXPECT_EQ(tabs.strip.TabCount(), 0);
    EXPECT_EQ(tabs.strip.TabIndex(), -1);
}

// A layout's tabs are placed together once they are all in: each must end where it would stand
// had it been added alone, in as many lines as the strip's width asks, and answer clicks there.
TEST_F(LayoutFiles, AnOpenedLayoutIsPlacedAsTabsAddedOneByOne) {
    std::string text = "<layouts><layout name=\"many\">";
    LooseStrip oneByOne;
    for (int i = 0; i < 60; ++i) {
        // For example, i = 9 gives 9 % 7 * 3 + 1 = 7 letters.
        const std::string name = NumberedName(std::string(static_cast<std::size_t>(i % 7 * 3 + 1), 'w'), i);
        text += "<tab shortname=\"" + name + "\" longname=\"/" + name + "\"/>";
        oneByOne.strip.InternalAddTab(name, "/" + name, std::nullopt);
    }
    WriteTextFile(layouts, text + "</layout></layouts>");
    LooseStrip opened({"/before", "/and a second one"});
    // Both strips get the same size and are shown, so their tabs are placed under the same width.
    for (TDblClickTabControl* strip : {&opened.strip, &oneByOne.strip}) {
        strip->resize(420, 600);
        strip->show();
    }
    ASSERT_TRUE(layoutStore.LoadLayout(layouts, "many", &opened.strip));
    ASSERT_EQ(opened.strip.TabCount(), 60);
    EXPECT_EQ(opened.strip.TabIndex(), 59);
    int lastLine = 0;
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(opened.strip.Caption(i), oneByOne.strip.Caption(i));
        const QRect rect = opened.strip.TabRect(i);
        EXPECT_EQ(rect, oneByOne.strip.TabRect(i));
        EXPECT_EQ(opened.strip.IndexOfTabAt(rect.center().x(), rect.center().y()), i);
        // QRect::bottom() is top + height - 1, so the + 1 gives the first row below the tab. The
        // largest such row must equal the tab area's height.
        lastLine = std::max(lastLine, rect.bottom() + 1);
    }
    EXPECT_GT(opened.strip.TabRect(59).top(), opened.strip.TabRect(0).top());  // several lines
    EXPECT_EQ(opened.strip.TabArea()->height(), lastLine);
    // A point 5 pixels below the last line hits no tab.
    EXPECT_EQ(opened.strip.IndexOfTabAt(5, lastLine + 5), -1);
}

// StoreLayout returns true when it adds a name and false when it replaces one. A replaced entry
// leaves its place, moves to the end, and takes the name as typed now ("work", not "Work").
TEST_F(LayoutFiles, StoringCreatesTheFileAndReplacesAnEntryAtTheEnd) {
    LooseStrip first({"/a", "/b"});
    EXPECT_TRUE(layoutStore.StoreLayout(layouts, "Work", &first.strip));
    EXPECT_EQ(ReadTextFile(layouts), Lines({
                                         "<layouts>",
                                         " <layout name=\"Work\">",
                                         "  <tab shortname=\"short /a\" longname=\"/a\" />",
                                         "  <tab shortname=\"short /b\" longname=\"/b\" />",
                                         " </layout>",
                                         "</layouts>",
                                     }));
    LooseStrip second({"/c"});
    EXPECT_TRUE(layoutStore.StoreLayout(layouts, "Home", &second.strip));
    EXPECT_FALSE(layoutStore.StoreLayout(layouts, "work", &second.strip));  // replaced, named as now typed
    EXPECT_EQ(ReadTextFile(layouts), Lines({
                                         "<layouts>",
                                         " <layout name=\"Home\">",
                                         "  <tab shortname=\"short /c\" longname=\"/c\" />",
                                         " </layout>",
                                         " <layout name=\"work\">",
                                         "  <tab shortname=\"short /c\" longname=\"/c\" />",
                                         " </layout>",
                                         "</layouts>",
                                     }));
}

// A new name keeps the file as read; a replacement writes the clean copy a removal would.
TEST_F(LayoutFiles, ForeignContentSurvivesOnlyUntilAnEntryIsReplacedOrRemoved) {
    // Adding "new" rewrites the file with its note, the extra attributes and the pane kept, only
    // reformatted. Replacing "Dup" drops every element and attribute the store does not write and
    // puts one entry in place of both case variants.
    const std::string foreign = "<layouts><note text=\"kept\"/>"
                                "<layout name=\"A\" colour=\"red\"><tab shortname=\"s\" longname=\"/a\" extra=\"1\"/>"
                                "<pane/></layout>"
                                "<layout name=\"dup\"/><layout name=\"DUP\"/></layouts>";
    LooseStrip tabs({"/n"});
    WriteTextFile(layouts, foreign);
    EXPECT_TRUE(layoutStore.StoreLayout(layouts, "new", &tabs.strip));
    EXPECT_EQ(ReadTextFile(layouts), Lines({
                                         "<layouts>",
                                         " <note text=\"kept\" />",
                                         " <layout name=\"A\" colour=\"red\">",
                                         "  <tab shortname=\"s\" longname=\"/a\" extra=\"1\" />",
                                         "  <pane />",
                                         " </layout>",
                                         " <layout name=\"dup\" />",
                                         " <layout name=\"DUP\" />",
                                         " <layout name=\"new\">",
                                         "  <tab shortname=\"short /n\" longname=\"/n\" />",
                                         " </layout>",
                                         "</layouts>",
                                     }));
    WriteTextFile(layouts, foreign);
    EXPECT_FALSE(layoutStore.StoreLayout(layouts, "Dup", &tabs.strip));  // both duplicates give way to one
    EXPECT_EQ(ReadTextFile(layouts), Lines({
                                         "<layouts>",
                                         " <layout name=\"A\">",
                                         "  <tab shortname=\"s\" longname=\"/a\" />",
                                         " </layout>",
                                         " <layout name=\"Dup\">",
                                         "  <tab shortname=\"short /n\" longname=\"/n\" />",
                                         " </layout>",
                                         "</layouts>",
                                     }));
    WriteTextFile(layouts, foreign);
    // Removing also drops both case variants and the foreign content. Removing a name not stored
    // is then a no-op on the clean file.
    layoutStore.RemoveLayout(layouts, "dup");
    layoutStore.RemoveLayout(layouts, "not stored");
    EXPECT_EQ(ReadTextFile(layouts), Lines({
                                         "<layouts>",
                                         " <layout name=\"A\">",
                                         "  <tab shortname=\"s\" longname=\"/a\" />",
                                         " </layout>",
                                         "</layouts>",
                                     }));
    WriteTextFile(layouts, "<layouts><layout><tab/></layout></layouts>");
    // No layout is named "x", yet the file is still rewritten in clean form.
    layoutStore.RemoveLayout(layouts, "x");  // absent attributes come back empty
    EXPECT_EQ(ReadTextFile(layouts), Lines({
                                         "<layouts>",
                                         " <layout name=\"\">",
                                         "  <tab shortname=\"\" longname=\"\" />",
                                         " </layout>",
                                         "</layouts>",
                                     }));
}

// A missing file is not created, and a file under another root is left byte for byte.
TEST_F(LayoutFiles, RemovingLeavesMissingAndUnusableFilesAlone) {
    layoutStore.RemoveLayout(layouts, "any");
    favoriteStore.RemoveFavorite(favorites, "any");
    EXPECT_FALSE(Exists(layouts));
    EXPECT_FALSE(Exists(favorites));
    WriteTextFile(layouts, "<favorites><layout name=\"any\"/></favorites>");
    layoutStore.RemoveLayout(layouts, "any");
    EXPECT_EQ(ReadTextFile(layouts), "<favorites><layout name=\"any\"/></favorites>");
}

// StoreFavorite records the selected tab only, and a name matched without case is replaced at the
// end. OpenFavorite appends a tab for every matching entry in file order and leaves the selection
// alone. An unknown or empty name returns false and adds nothing.
TEST_F(LayoutFiles, FavouritesAppendTabsAndReplaceByName) {
    LooseStrip tabs({"/a", "/b"});
    tabs.strip.SetTabIndex(1);
    EXPECT_TRUE(favoriteStore.StoreFavorite(favorites, "B", &tabs.strip));
    tabs.strip.SetTabIndex(0);
    EXPECT_TRUE(favoriteStore.StoreFavorite(favorites, "A", &tabs.strip));
    EXPECT_FALSE(favoriteStore.StoreFavorite(favorites, "b", &tabs.strip));
    EXPECT_EQ(ReadTextFile(favorites), Lines({
                                           "<favorites>",
                                           " <favorite name=\"A\" shortname=\"short /a\" longname=\"/a\" />",
                                           " <favorite name=\"b\" shortname=\"short /a\" longname=\"/a\" />",
                                           "</favorites>",
                                       }));

    LooseStrip target({"/x"});
    target.strip.SetTabIndex(0);
    EXPECT_TRUE(favoriteStore.OpenFavorite(favorites, "B", &target.strip));
    // "B" and "b" name the one favourite, which now holds /a after the replacement above.
    EXPECT_TRUE(favoriteStore.OpenFavorite(favorites, "b", &target.strip));  // the same folder again
    EXPECT_FALSE(favoriteStore.OpenFavorite(favorites, "c", &target.strip));
    EXPECT_FALSE(favoriteStore.OpenFavorite(favorites, "", &target.strip));
    EXPECT_EQ(target.strip.FullPaths(), (Names{"/x", "/a", "/a"}));
    EXPECT_EQ(target.strip.TabIndex(), 0);  // the caller selects

    WriteTextFile(favorites, "<favorites><favorite name=\"two\" longname=\"/1\"/><favorite name=\"TWO\" "
                             "shortname=\"s\"/></favorites>");
    LooseStrip more;
    EXPECT_TRUE(favoriteStore.OpenFavorite(favorites, "two", &more.strip));
    // Both "two" and "TWO" match, so two tabs are appended, the second with an empty path.
    EXPECT_EQ(more.strip.FullPaths(), (Names{"/1", ""}));

    // Every case variant of the name goes, and the empty root is written as "<favorites />".
    favoriteStore.RemoveFavorite(favorites, "Two");
    EXPECT_EQ(ReadTextFile(favorites), Lines({"<favorites />"}));
}

// With no selected tab, StoreFavorite returns false and writes nothing: no file is created and an
// existing one is not touched.
TEST_F(LayoutFiles, AFavouriteNeedsASelectedTab) {
    LooseStrip tabs({"/a"});
    tabs.strip.SetTabIndex(-1);
    EXPECT_FALSE(favoriteStore.StoreFavorite(favorites, "A", &tabs.strip));
    EXPECT_FALSE(Exists(favorites));
    WriteTextFile(favorites, "<favorites><favorite name=\"A\" longname=\"/old\"/></favorites>");
    EXPECT_FALSE(favoriteStore.StoreFavorite(favorites, "A", &tabs.strip));
    EXPECT_EQ(ReadTextFile(favorites), "<favorites><favorite name=\"A\" longname=\"/old\"/></favorites>");
}

// CreateEmptyFile writes the root element alone, followed by CR LF.
TEST_F(LayoutFiles, EmptyFilesHoldTheRootAlone) {
    EXPECT_TRUE(layoutStore.CreateEmptyFile(layouts));
    EXPECT_TRUE(favoriteStore.CreateEmptyFile(favorites));
    EXPECT_EQ(ReadTextFile(layouts), Lines({"<layouts />"}));
    EXPECT_EQ(ReadTextFile(favorites), Lines({"<favorites />"}));
}

// The message must let the user find the file.
void ExpectRaisesNaming(const std::function<void()>& store, const std::string& fileName) {
    try {
        store();
        ADD_FAILURE() << "stored without an error";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(fileName), std::string::npos) << e.Message();
    }
}

// Storing, unlike removing, must raise for each of these files, and a readable file keeps its
// content byte for byte.
TEST_F(LayoutFiles, AnUnusableFileIsReportedAndLeftAsItWas) {
    struct Case {
        const char* what;
        std::optional<std::string> content;  // none: a folder in place of the file
    };
    const Case cases[] = {
        {"a folder", std::nullopt},
        {"an empty file", ""},
        {"text without elements", "not xml"},
        {"another root", "<settings><layout name=\"Work\"/><favorite name=\"Work\"/></settings>"},
    };
    LooseStrip tabs({"/a"});
    tabs.strip.SetTabIndex(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own TempFolder, so the folder made in the first case cannot stand in
        // the way of the later ones.
        TempFolder place;
        const std::string layoutsFile = place / "layouts.xml";
        const std::string favoritesFile = place / "favorites.xml";
        if (c.content) {
            WriteTextFile(layoutsFile, *c.content);
            WriteTextFile(favoritesFile, *c.content);
        } else {
            // The case's comment says this puts a folder where each file would be.
            MakeFolders(layoutsFile);
            MakeFolders(favoritesFile);
        }
        ExpectRaisesNaming([&] { layoutStore.StoreLayout(layoutsFile, "Work", &tabs.strip); }, layoutsFile);
        ExpectRaisesNaming([&] { favoriteStore.StoreFavorite(favoritesFile, "Work", &tabs.strip); }, favoritesFile);
        if (c.content) {
            EXPECT_EQ(ReadTextFile(layoutsFile), *c.content);
            EXPECT_EQ(ReadTextFile(favoritesFile), *c.content);
        }
    }
}

TEST_F(LayoutFiles, AFileThatCannotBeCreatedIsReported) {
    LooseStrip tabs({"/a"});
    tabs.strip.SetTabIndex(0);
    // The parent path is a plain file, so neither file can be created below it.
    WriteTextFile(folder / "plain", "a file, not a folder");
    const std::string layoutsFile = folder / "plain/layouts.xml";
    const std::string favoritesFile = folder / "plain/favorites.xml";
    ExpectRaisesNaming([&] { layoutStore.StoreLayout(layoutsFile, "Work", &tabs.strip); }, layoutsFile);
    ExpectRaisesNaming([&] { favoriteStore.StoreFavorite(favoritesFile, "Work", &tabs.strip); }, favoritesFile);
}

// Shared by the read-only and size-limit tests, which both check that these bytes survive a failed
// store.
const std::string kStoredWork = "<layouts><layout name=\"Work\"><tab shortname=\"s\" longname=\"/kept\"/></layout></layouts>";

TEST_F(LayoutFiles, UnprivilegedAReadOnlyFileKeepsItsEntries) {
    // Root ignores file permissions, so the store could succeed under it.
    if (::geteuid() == 0) GTEST_SKIP() << "runs in the unprivileged pass";
    LooseStrip tabs({"/new"});
    WriteTextFile(layouts, kStoredWork);
    ::chmod(layouts.c_str(), 0444);
    // Both a replacement ("work") and an addition ("Other") must raise and leave the stored bytes.
    ExpectRaisesNaming([&] { layoutStore.StoreLayout(layouts, "work", &tabs.strip); }, layouts);
    ExpectRaisesNaming([&] { layoutStore.StoreLayout(layouts, "Other", &tabs.strip); }, layouts);
    EXPECT_EQ(ReadTextFile(layouts), kStoredWork);
}

// Writes past a few bytes fail while it lives, for root as for anyone else.
class TinyFileSizeLimit {
public:
    // SIGXFSZ is ignored so that a write past the limit returns an error rather than ending the
    // process, as the signal's default action would. Only the soft limit is lowered, to 16 bytes,
    // and the saved values are put back by the destructor.
    TinyFileSizeLimit() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved_;
        tiny.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~TinyFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(LayoutFiles, AReplacementThatCannotBeWrittenLosesNothing) {
    LooseStrip tabs({"/new"});
    tabs.strip.SetTabIndex(0);
    const std::string storedFavorite = "<favorites><favorite name=\"Work\" longname=\"/kept\"/></favorites>";
    WriteTextFile(layouts, kStoredWork);
    WriteTextFile(favorites, storedFavorite);
    {
        TinyFileSizeLimit limit;
        // Both stores replace an existing entry and must raise, and the old entry must still load
        // afterwards.
        ExpectRaisesNaming([&] { layoutStore.StoreLayout(layouts, "WORK", &tabs.strip); }, layouts);
        ExpectRaisesNaming([&] { favoriteStore.StoreFavorite(favorites, "WORK", &tabs.strip); }, favorites);
    }
    EXPECT_EQ(ReadTextFile(layouts), kStoredWork);
    EXPECT_EQ(ReadTextFile(favorites), storedFavorite);
    LooseStrip loaded;
    EXPECT_TRUE(layoutStore.LoadLayout(layouts, "work", &loaded.strip));
    EXPECT_EQ(loaded.strip.FullPaths(), (Names{"/kept"}));
}

// The second-pane rule needs the main window's panes.
class LayoutInWindow : public MainWindowSuite {};

// Browsing finishes later, so this waits until the pane reports the path.
void BrowseAndWait(TVirtualExplorerEasyListview* pane, const std::string& path) {
    pane->BrowseToPath(path);
    ASSERT_TRUE(WaitUntil([&] { return pane->CurrentFolder().ParsingName() == path; }));
}

// Whichever pane is active, the tabs are the stored ones: the second pane's browse to the last tab
// must not rewrite the tab selected at that moment, even while that pane is the one the tabs follow.
TEST_F(LayoutInWindow, TheSecondPaneTakesTheLastTabAndTheActivePaneFollowsTheSelection) {
    // In each case, pane1 and pane2 are the folders the panes must end in, and selected is the tab
    // left selected. As one trace, take "three" with the second pane shown and pane 1 active. The
    // second pane takes the last tab, third; the selection ends on tab 1; and pane 1 follows it to
    // b. With pane 2 active, pane 2 goes to third and then to the selected b, while pane 1 stays
    // at its start.
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    TempFolder a, b, third, start1, start2;
    const std::string file = *root / "layouts.xml";
    const auto tab = [](const TempFolder& f) { return "<tab shortname=\"f\" longname=\"" + f.Path() + "\"/>"; };
    WriteTextFile(file, "<layouts>"
                        "<layout name=\"one\">" + tab(a) + "</layout>"
                        "<layout name=\"two\">" + tab(a) + tab(b) + "</layout>"
                        "<layout name=\"three\">" + tab(a) + tab(b) + tab(third) + "</layout>"
                        "<layout name=\"first again\">" + tab(a) + tab(a) + tab(third) + "</layout>"
                        "</layouts>");
    const std::map<std::string, Names> stored = {
        {"one", {a.Path()}},
        {"two", {a.Path(), b.Path()}},
        {"three", {a.Path(), b.Path(), third.Path()}},
        {"first again", {a.Path(), a.Path(), third.Path()}},
    };
    struct Case {
        const char* layout;
        bool secondPaneShown;
        int activePane;
        int selected;
        const TempFolder* pane1;  // null: keeps its folder
        const TempFolder* pane2;
    };
    const Case cases[] = {
        {"one", true, 1, 0, nullptr, nullptr},
        {"two", true, 1, 0, nullptr, &b},
        {"three", true, 1, 1, &b, &third},
        {"first again", true, 1, 1, nullptr, &third},
        {"one", false, 1, 0, nullptr, nullptr},
        {"two", false, 1, 1, &b, nullptr},
        {"three", false, 1, 2, &third, nullptr},
        // The second pane takes the last tab first, then follows the selection as the active pane.
        {"one", true, 2, 0, nullptr, nullptr},
        {"two", true, 2, 0, nullptr, &b},
        {"three", true, 2, 1, nullptr, &b},
        {"first again", true, 2, 1, nullptr, &third},
    };
    TTabLayout store;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + (c.secondPaneShown ? ", second pane shown" : ", one pane") +
                     ", pane " + std::to_string(c.activePane) + " active");
        // Every case starts from known panes: the active pane is focused, the second pane is shown
        // or hidden, and both browse to their own start folders, so any move the load makes can be
        // seen.
        form->FocusBrowser(c.activePane, true, true);
        form->RightFrame->setVisible(c.secondPaneShown);
        BrowseAndWait(form->Browser1, start1.Path());
        BrowseAndWait(form->Browser2, start2.Path());

        ASSERT_TRUE(store.LoadLayout(file, c.layout, form->TabSet));
        EXPECT_EQ(form->TabSet->FullPaths(), stored.at(c.layout));
        EXPECT_EQ(form->TabSet->TabIndex(), c.selected);
        const std::string want1 = (c.pane1 ? c.pane1 : &start1)->Path();
        const std::string want2 = (c.pane2 ? c.pane2 : &start2)->Path();
        EXPECT_TRUE(WaitUntil([&] {
            return form->Browser1->CurrentFolder().ParsingName() == want1 &&
                   form->Browser2->CurrentFolder().ParsingName() == want2;
        }));
        // A browse that came after the wait would change the folders or the tab paths checked
        // next.
        ProcessEventsFor(50);  // nothing moves later
        EXPECT_EQ(form->Browser1->CurrentFolder().ParsingName(), want1);
        EXPECT_EQ(form->Browser2->CurrentFolder().ParsingName(), want2);
        EXPECT_EQ(form->TabSet->FullPaths(), stored.at(c.layout));
    }
    // The form is shared by the suite, so it is left with both panes shown and pane 1 active.
    form->RightFrame->setVisible(true);
    form->FocusBrowser(1, true, true);
}

}  // namespace
