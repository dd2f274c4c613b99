/*
 * Drives the path box, TVirtualExplorerCombobox, through Qt events and real temporary folders. It
 * covers linking to a FolderBrowser pane, showing full paths or names, Enter on typed text,
 * completion, the drop-down folder tree and names that must be shown written out. Box records
 * every OnPathChange and OnInvalidEntry, so tests count events as well as reading state. Tree
 * supplies folders each holding a subfolder and a file. The last tests attach a
 * TVirtualShellHistory to the box and replay short scripts to check how it records and steps.
 */
#include "platform/explorer/path_box.h"

#include <gtest/gtest.h>

#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <QTest>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "platform/explorer/folder_browser.h"
#include "platform/explorer/folder_history.h"
#include "platform/text/shown_text.h"
#include "support/hostile_names.h"
#include "support/temp_folder.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

// The computer root's parsing name, for comparing with Path and ParsingName; the box shows it as
// My Computer.
const std::string kComputer(kComputerParsingName);

// A box with its events recorded.
struct Box {
    TVirtualExplorerCombobox box;
    std::vector<std::string> changes;  // parsing names of the folders reported
    // Each rejected entry's text, exactly as typed.
    std::vector<std::string> invalid;

    Box() {
        box.OnPathChange = [this](TVirtualExplorerCombobox* sender, const TNamespace& folder) {
            // The handler reads the box's folder (the tab follows it): it must already be this one.
            EXPECT_EQ(sender->Path(), folder.ParsingName());
            ASSERT_NE(sender->SelectedNamespace(), nullptr);
            EXPECT_EQ(sender->AbsolutePIDL(), folder.AbsolutePIDL());
            changes.push_back(folder.ParsingName());
        };
        box.OnInvalidEntry = [this](TVirtualExplorerCombobox* sender, const std::string& text) {
            EXPECT_EQ(sender, &box);
            invalid.push_back(text);
        };
    }

    QString Text() const { return box.LineEdit()->text(); }
    // Replaces the whole text and presses Return, as a user entering a path would.
    void Enter(const std::string& text) {
        box.LineEdit()->setText(QString::fromStdString(text));
        QTest::keyClick(box.LineEdit(), Qt::Key_Return);
    }
};

// Folders a b c … under one temporary folder, each with a subfolder and a file.
struct Tree {
    TempFolder root;
    // Each name gets name/sub and an empty name/file.txt, so tests can tell folders from files and
    // go one level down.
    explicit Tree(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            MakeFolders(root / name + "/sub");
            WriteTextFile(root / name + "/file.txt", "");
        }
    }
    std::string operator/(std::string_view name) const { return root / name; }
};

TEST(PathBox, LinkingShowsThePaneFolderWithoutAnEventAndFollowsOnlyThatPane) {
    Tree tree{"a", "b"};
    FolderBrowser left;
    FolderBrowser right;
    left.BrowseToPath(tree / "a");
    right.BrowseToPath(tree / "b");
    Box probe;

    // Linking copies the pane's folder into path, text and selected namespace but raises no
    // OnPathChange.
    probe.box.SetLinkedPane(&left);
    EXPECT_EQ(probe.box.Path(), tree / "a");
    EXPECT_EQ(probe.Text().toStdString(), tree / "a");
    ASSERT_NE(probe.box.SelectedNamespace(), nullptr);
    EXPECT_EQ(probe.box.SelectedNamespace()->ParsingName(), tree / "a");
    probe.box.SetLinkedPane(&right);
    EXPECT_EQ(probe.box.Path(), tree / "b");
    EXPECT_TRUE(probe.changes.empty());

    left.BrowseToPath(tree / "a/sub");  // not the linked pane
    right.BrowseToPath(tree / "b/sub");
    // Only the linked pane's browse reaches the box.
    EXPECT_EQ(probe.changes, (std::vector<std::string>{tree / "b/sub"}));

    // Unlinked, the box keeps its last folder and stops following the right pane.
    probe.box.SetLinkedPane(nullptr);
    right.BrowseToPath(tree / "b");
    EXPECT_EQ(probe.changes.size(), 1u);
    EXPECT_EQ(probe.box.Path(), tree / "b/sub");
    EXPECT_EQ(probe.box.LinkedPane(), nullptr);
}

TEST(PathBox, TheLinkedPaneRaisesOnePathChangePerFolderShown) {
    Tree tree{"a", "b"};
    FolderBrowser pane;
    Box probe;
    probe.box.SetLinkedPane(&pane);  // at My Computer, where a pane starts

    pane.BrowseToPath(tree / "a");
    pane.BrowseToPath(tree / "a");  // the same folder again
    // A file keeps the pane in a, so no event.
    pane.BrowseToPath(tree / "a/file.txt");
    pane.BrowseToPath(tree / "b");
    // Up from b is the temporary root, one more event.
    pane.BrowseUpOneLevel();
    pane.BrowseToPath(kComputer);

    EXPECT_EQ(probe.changes, (std::vector<std::string>{tree / "a", tree / "b", tree.root.Path(), kComputer}));
    EXPECT_EQ(probe.Text(), "My Computer");
    EXPECT_EQ(probe.box.AbsolutePIDL(), pane.CurrentFolder().AbsolutePIDL());
}

TEST(PathBox, TextTypeShowsTheFullPathOrTheName) {
    TempFolder root;
    const std::string broken = "bad\xFF";  // shown with a replacement character, kept as bytes
    MakeFolders(root / "child");
    MakeFolders(root / broken);
    struct Case {
        int textType;
        std::string path;
        std::string text;
    };
    // textType 1 shows the full path and 0 the last name. Path keeps the original bytes whatever
    // is shown, and the computer root reads My Computer either way.
    const std::vector<Case> cases = {
        {1, root / "child", root / "child"},
        {0, root / "child", "child"},
        {1, root / broken, root / "bad\uFFFD"},
        {0, root / broken, "bad\uFFFD"},
        {1, kComputer, "My Computer"},
        {0, kComputer, "My Computer"},
        {1, "/", "/"},
    };
    Box probe;
    for (const Case& c : cases) {
        probe.box.SetPath(c.path);
        probe.box.SetTextType(c.textType);
        EXPECT_EQ(probe.Text().toStdString(), c.text) << c.path << " " << c.textType;
        EXPECT_EQ(probe.box.Path(), c.path);
        // Switching the type away and back must give the same text again.
        probe.box.SetTextType(1 - c.textType);
        probe.box.SetTextType(c.textType);
        EXPECT_EQ(probe.Text().toStdString(), c.text) << "again " << c.path << " " << c.textType;
    }
    fs::remove(root / broken);  // QTemporaryDir cannot remove a name that is no valid UTF-8
}

TEST(PathBox, AnEntryThatNamesNothingRaisesOnInvalidEntryOnly) {
    Tree tree{"a"};
    FolderBrowser pane;
    pane.BrowseToPath(tree / "a");
    Box probe;
    probe.box.SetLinkedPane(&pane);

    // None of these leads to a folder here, including My Computer while the pane is not at the
    // computer root.
    const std::vector<std::string> texts = {tree / "missing", tree / "a/missing/sub", "a", "", "~",
                                            "::{00000000-0000-0000-0000-000000000000}", "My Computer"};
    for (const std::string& text : texts) {
        probe.Enter(text);
        // Each Enter must report the text as typed and leave pane and box where they were.
        ASSERT_FALSE(probe.invalid.empty()) << text;
        EXPECT_EQ(probe.invalid.back(), text);
        EXPECT_EQ(pane.CurrentFolder().ParsingName(), tree / "a") << text;
        EXPECT_EQ(probe.box.Path(), tree / "a") << text;
        EXPECT_EQ(probe.Text().toStdString(), text) << "the typed text stays to be corrected";
    }
    // One report per entry and no folder change at all.
    EXPECT_EQ(probe.invalid.size(), texts.size());
    EXPECT_TRUE(probe.changes.empty());
}

TEST(PathBox, EnterOnATypedPathBrowsesThePaneIntoFoldersOnly) {
    Tree tree{"a", "b"};
    FolderBrowser pane;
    pane.BrowseToPath(tree.root.Path());
    Box probe;
    probe.box.SetLinkedPane(&pane);
    struct Case {
        std::string typed;
        std::string folder;  // shown afterwards
    };
    // A file leads to its folder and a trailing slash is dropped; each entry raises exactly one
    // OnPathChange.
    const std::vector<Case> cases = {
        {tree / "a/sub", tree / "a/sub"},
        {tree / "b/file.txt", tree / "b"},  // a file: its folder, the file is left alone
        {tree / "a/", tree / "a"},
        {kComputer, kComputer},
    };
    for (const Case& c : cases) {
        const std::size_t before = probe.changes.size();
        probe.Enter(c.typed);
        EXPECT_EQ(pane.CurrentFolder().ParsingName(), c.folder) << c.typed;
        EXPECT_EQ(probe.changes.size(), before + 1) << c.typed;
        EXPECT_EQ(probe.box.Path(), c.folder);
    }
    EXPECT_EQ(probe.Text(), "My Computer");
    EXPECT_TRUE(probe.invalid.empty());

    // Enter on the folder already shown, also in its shown form that is no path: nothing.
    probe.Enter("My Computer");
    probe.Enter(kComputer);
    // With names shown, the text for the pane's folder is just a, and entering it is neither a
    // move nor an invalid entry.
    probe.box.SetTextType(0);
    pane.BrowseToPath(tree / "a");
    probe.Enter("a");
    EXPECT_TRUE(probe.invalid.empty());
    // The only change beyond the cases comes from browsing the pane to a.
    EXPECT_EQ(probe.changes.size(), cases.size() + 1);
    EXPECT_EQ(probe.Text(), "a");
}

TEST(PathBox, SetPathSelectsOnAnUnlinkedBoxAndBrowsesALinkedPane) {
    Tree tree{"a", "b"};
    Box probe;
    // A new unlinked box has no folder: no namespace and an empty path.
    EXPECT_EQ(probe.box.SelectedNamespace(), nullptr);
    EXPECT_EQ(probe.box.Path(), "");
    struct Step {
        std::string path;
        std::string shown;
        bool raises;
    };
    // Missing and relative paths are ignored silently, a file selects its folder, and a folder
    // already shown raises nothing.
    const std::vector<Step> steps = {
        {tree / "missing", "", false},
        {tree / "a", tree / "a", true},
        {tree / "a", tree / "a", false},  // the folder already shown
        {tree / "a/file.txt", tree / "a", false},
        {"relative", tree / "a", false},
        {tree / "b", tree / "b", true},
        {kComputer, kComputer, true},
    };
    std::size_t raised = 0;
    for (const Step& step : steps) {
        probe.box.SetPath(step.path);
        raised += step.raises ? 1 : 0;
        EXPECT_EQ(probe.box.Path(), step.shown) << step.path;
        EXPECT_EQ(probe.changes.size(), raised) << step.path;
    }

    FolderBrowser pane;
    // The box is already at the computer root, where a new pane is, so linking raises nothing;
    // SetPath then browses the pane itself.
    probe.box.SetLinkedPane(&pane);
    probe.box.SetPath(tree / "a/sub");
    EXPECT_EQ(pane.CurrentFolder().ParsingName(), tree / "a/sub");
    EXPECT_EQ(probe.changes.back(), tree / "a/sub");
    // A missing path through SetPath leaves the pane put and, unlike Enter, raises no
    // OnInvalidEntry.
    probe.box.SetPath(tree / "gone");
    EXPECT_EQ(pane.CurrentFolder().ParsingName(), tree / "a/sub");
    EXPECT_EQ(probe.changes.size(), raised + 1);
    EXPECT_TRUE(probe.invalid.empty());
}

TEST(PathBox, APaneThatGoesAwayFirstLeavesTheBoxUnlinked) {
    Tree tree{"a", "b"};
    Box probe;
    {
        FolderBrowser pane;
        pane.BrowseToPath(tree / "a");
        probe.box.SetLinkedPane(&pane);
    }
    // The destroyed pane is unlinked, the box keeps its last folder, and SetPath then works as on
    // any unlinked box.
    EXPECT_EQ(probe.box.LinkedPane(), nullptr);
    EXPECT_EQ(probe.box.Path(), tree / "a");
    probe.box.SetPath(tree / "b");
    EXPECT_EQ(probe.changes, (std::vector<std::string>{tree / "b"}));
}

TEST(PathBox, CompletionOffersTheSubfoldersOfTheTypedFolder) {
    Tree tree{"a"};
    MakeFolders(tree / "a/second");
    MakeFolders(tree / "a/.secret");
    Box probe;
    // Offers live in a QStringListModel; the test stops early if the completer has another model.
    auto* completions = qobject_cast<QStringListModel*>(probe.box.Completer()->model());
    ASSERT_NE(completions, nullptr);

    QTest::keyClicks(probe.box.LineEdit(), QString::fromStdString(tree / "a/s"));
    const QStringList expected = {QString::fromStdString(tree / "a/second"), QString::fromStdString(tree / "a/sub")};
    // Offers arrive later, hence WaitUntil; the prefix a/s must offer exactly the two subfolders
    // beginning with s, in sorted order.
    ASSERT_TRUE(WaitUntil([&] { return completions->stringList() == expected; }))
        << completions->stringList().join(' ').toStdString();

    QTest::keyClicks(probe.box.LineEdit(), "ub/../.");  // another folder, hidden names asked for
    ASSERT_TRUE(WaitUntil([&] {
        return completions->stringList().contains(QString::fromStdString(tree / "a/sub/../.secret"));
    }));
    // Offers keep the typed spelling sub/.. and list folders only, so file.txt is absent.
    EXPECT_FALSE(completions->stringList().contains(QString::fromStdString(tree / "a/sub/../file.txt")));
    EXPECT_TRUE(probe.changes.empty());
}

TEST(PathBox, TheDropDownTreeUnfoldsToTheFolderAndPickingActsLikeEntering) {
    TempHome home;
    Tree tree{"a"};
    MakeFolders(tree / "a/sub/deeper");
    FolderBrowser pane;
    pane.BrowseToPath(tree / "a");
    Box probe;
    probe.box.SetLinkedPane(&pane);
    // A box that is not editable works as a list, which a click on the line edit opens.
    probe.box.SetEditable(false);
    probe.box.show();

    QTest::mouseClick(probe.box.LineEdit(), Qt::LeftButton);  // a list without typing opens at a click
    ASSERT_TRUE(probe.box.DroppedDown());
    QTreeView* view = probe.box.DropDownTree();
    ASSERT_NE(view, nullptr);
    // The tree must come to select a, under the temporary root's entry.
    ASSERT_TRUE(WaitUntil([&] { return view->currentIndex().data().toString() == "a"; }, 10000));
    EXPECT_EQ(view->currentIndex().parent().data().toString().toStdString(),
              fs::path(tree.root.Path()).filename().string());

    const QModelIndex folder = view->currentIndex();
    view->expand(folder);
    ASSERT_TRUE(WaitUntil([&] { return view->model()->rowCount(folder) > 0; }));
    // Expanding a shows only sub, not file.txt, and sub reports children of its own (deeper).
    EXPECT_EQ(view->model()->rowCount(folder), 1);  // folders only: no file.txt
    const QModelIndex sub = view->model()->index(0, 0, folder);
    EXPECT_EQ(sub.data().toString(), "sub");
    EXPECT_TRUE(view->model()->hasChildren(sub));

    view->scrollTo(sub);
    // Clicking a folder closes the drop-down and browses the linked pane with one event, as Enter
    // would.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(sub).center());
    EXPECT_FALSE(probe.box.DroppedDown());
    EXPECT_EQ(pane.CurrentFolder().ParsingName(), tree / "a/sub");
    EXPECT_EQ(probe.changes, (std::vector<std::string>{tree / "a/sub"}));

    // No typing in a list.
    QTest::keyClicks(probe.box.LineEdit(), "xyz");
    // Keys leave a non-editable box unchanged, and Return raises no invalid entry.
    QTest::keyClick(probe.box.LineEdit(), Qt::Key_Return);
    EXPECT_EQ(probe.Text().toStdString(), tree / "a/sub");
    EXPECT_TRUE(probe.invalid.empty());
}

// A folder whose name holds control characters or direction marks shows in the box written out;
// Enter on that text, the text edited further, a completion and a pick from the tree all lead to
// the real folder, and a typed name that only looks like an escape is taken as it is.
TEST(PathBox, HostileNamesShowWrittenOutAndLeadToTheRealFolders) {
    TempHome home;
    TempFolder root;
    const std::string literal = "lit\\u000Aeral";  // a real backslash in the name
    MakeFolders(root / literal);
    // Each hostile name has the real bytes used on disk and the written-out form the box must
    // show.
    for (const HostileName& name : kHostileNames) MakeFolders(root / name.real + "/sub");
    FolderBrowser pane;
    Box probe;
    probe.box.SetLinkedPane(&pane);
    for (const HostileName& name : kHostileNames) {
        pane.BrowseToPath(root / name.real);
        ASSERT_EQ(probe.box.Path(), root / name.real);
        // Full path and bare name both show the written-out form, while Path keeps the real name.
        EXPECT_EQ(probe.Text().toStdString(), root / name.shown);
        probe.box.SetTextType(0);
        EXPECT_EQ(probe.Text().toStdString(), name.shown);
        probe.box.SetTextType(1);

        const std::size_t changes = probe.changes.size();
        QTest::keyClick(probe.box.LineEdit(), Qt::Key_Return);  // the folder shown: nothing
        EXPECT_EQ(probe.changes.size(), changes);
        // The written-out text edited further still maps back to the real folder's sub.
        probe.Enter(probe.Text().toStdString() + "/sub");
        EXPECT_EQ(pane.CurrentFolder().ParsingName(), root / name.real + "/sub") << name.shown;
        probe.Enter(root / name.shown);
        EXPECT_EQ(pane.CurrentFolder().ParsingName(), root / name.real) << name.shown;
    }
    // The backslash folder is reached by its name as typed, not unescaped.
    probe.Enter(root / literal);
    EXPECT_EQ(pane.CurrentFolder().ParsingName(), root / literal);
    EXPECT_TRUE(probe.invalid.empty());

    auto* completions = qobject_cast<QStringListModel*>(probe.box.Completer()->model());
    ASSERT_NE(completions, nullptr);
    probe.box.LineEdit()->clear();
    QTest::keyClicks(probe.box.LineEdit(), QString::fromStdString(root / "rt"));
    const QString rtl = QString::fromStdString(root / kHostileNames[0].shown);
    ASSERT_TRUE(WaitUntil([&] { return completions->stringList().size() == static_cast<int>(std::size(kHostileNames)) + 1; }))
        << completions->stringList().join(' ').toStdString();
    EXPECT_TRUE(completions->stringList().contains(rtl));
    // ShownText leaves every offer unchanged, so offers are already written out.
    for (const QString& offered : completions->stringList()) EXPECT_EQ(ShownText(offered), offered);
    // Typing the rest of the first hostile name plus /s narrows the offers to its sub alone.
    QTest::keyClicks(probe.box.LineEdit(), rtl.mid(probe.Text().size()) + QStringLiteral("/s"));
    ASSERT_TRUE(WaitUntil([&] { return completions->stringList() == QStringList{rtl + QStringLiteral("/sub")}; }))
        << completions->stringList().join(' ').toStdString();

    // The tree shows the names written out and picks the real folders.
    pane.BrowseToPath(root.Path());
    probe.box.show();
    probe.box.DropDown();
    QTreeView* view = probe.box.DropDownTree();
    ASSERT_NE(view, nullptr);
    const QString rootName = QString::fromStdString(fs::path(root.Path()).filename().string());
    ASSERT_TRUE(WaitUntil([&] { return view->currentIndex().data().toString() == rootName; }, 10000));
    const QModelIndex folder = view->currentIndex();
    view->expand(folder);
    // The root holds the hostile folders plus the backslash folder, hence one more row than
    // kHostileNames.
    ASSERT_TRUE(WaitUntil([&] { return view->model()->rowCount(folder) == static_cast<int>(std::size(kHostileNames)) + 1; }));
    QStringList shown;
    QModelIndex rtlRow;
    for (int row = 0; row < view->model()->rowCount(folder); ++row) {
        const QModelIndex child = view->model()->index(row, 0, folder);
        shown.push_back(child.data().toString());
        if (child.data().toString() == QString::fromUtf8(kHostileNames[0].shown)) rtlRow = child;
        // The tooltip is the root path joined with the shown name.
        EXPECT_EQ(child.data(Qt::ToolTipRole).toString(), QString::fromStdString(root.Path()) + "/" + child.data().toString());
    }
    for (const HostileName& name : kHostileNames) EXPECT_TRUE(shown.contains(QString::fromUtf8(name.shown))) << name.shown;
    ASSERT_TRUE(rtlRow.isValid());
    view->scrollTo(rtlRow);
    // Picking the written-out row browses the pane to the real folder.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(rtlRow).center());
    EXPECT_EQ(pane.CurrentFolder().ParsingName(), root / kHostileNames[0].real);
}

// The history is driven by a script: a letter browses the linked pane to that folder, "=x" sets
// the box's path, "<" and ">" step, "1" and "2" link the box to a pane, "-x" deletes a folder.
struct HistoryRig {
    // The history is attached before the box links to the left pane at s, and the empty script's
    // trail shows s as the first entry.
    HistoryRig() {
        left.BrowseToPath(tree / "s");
        right.BrowseToPath(tree / "x");
        history.SetPathBox(&probe.box);
        probe.box.SetLinkedPane(&left);
    }

    void Run(const std::string& script) {
        std::istringstream words(script);
        // >> yields no empty word, so word[0] always exists.
        for (std::string word; words >> word;) {
            if (word == "<") {
                history.HistoryStepBack();
            } else if (word == ">") {
                history.HistoryStepForward();
            } else if (word == "1" || word == "2") {
                probe.box.SetLinkedPane(word == "1" ? &left : &right);
            } else if (word[0] == '=') {
                probe.box.SetPath(tree / word.substr(1));
            } else if (word[0] == '-') {
                fs::remove_all(tree / word.substr(1));
            } else {
                // Any other word is a folder browsed in whichever pane is linked now.
                probe.box.LinkedPane()->BrowseToPath(tree / word);
            }
        }
    }

    // The history as the steps reach it, the current entry in brackets ("s a [b]"). It walks the
    // whole list, so it is the last thing a case looks at.
    std::string Trail() {
        const auto name = [&] { return fs::path(probe.box.Path()).filename().string(); };
        int position = 0;
        // Walks back to the oldest entry, counting only steps that change the path; that count is
        // the current entry's position. After a b c < < one step reaches s, so a is bracketed.
        for (int guard = 0; guard < 50 && history.HistoryCanStepBack(); ++guard) {
            const std::string before = probe.box.Path();
            history.HistoryStepBack();
            if (probe.box.Path() != before) ++position;
        }
        std::vector<std::string> names{name()};
        // Walks forward to the newest entry, naming each step that changes the path.
        for (int guard = 0; guard < 50 && history.HistoryCanStepForward(); ++guard) {
            const std::string before = probe.box.Path();
            history.HistoryStepForward();
            if (probe.box.Path() != before) names.push_back(name());
        }
        std::string trail;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!trail.empty()) trail += ' ';
            trail += static_cast<int>(i) == position ? "[" + names[i] + "]" : names[i];
        }
        return trail;
    }

    Tree tree{"a", "b", "c", "d", "s", "x"};
    FolderBrowser left;
    FolderBrowser right;
    Box probe;
    TVirtualShellHistory history;
};

TEST(FolderHistory, RecordsAsAWebBrowserDoes) {
    struct Case {
        const char* script;
        const char* trail;
    };
    const Case cases[] = {
        {"", "[s]"},
        {"a b c", "s a b [c]"},
        {"a b c < <", "s [a] b c"},
        {"a b c < < d", "s a [d]"},  // a new folder cuts off the forward entries
        {"a b b c c", "s a b [c]"},  // the same folder twice in a row, once
        {"a b < >", "s a [b]"},      // steps record nothing
        {"a < < <", "[s] a"},        // nothing before the oldest
        {"a > >", "s [a]"},          // nor after the newest
        {"a =b", "s a [b]"},         // setting the box's path is browsing too
        {"a 2 d", "s a [d]"},        // linking to the other pane records nothing
        {"a 2 1 2 1", "s [a]"},
        {"a b c -b <", "s [a] c"},   // a folder gone since is dropped
        {"a b a -b <", "[s] a"},     // and its neighbours, now the same, become one entry
    };
    for (const Case& c : cases) {
        HistoryRig rig;
        rig.Run(c.script);
        EXPECT_EQ(rig.Trail(), c.trail) << c.script;
        EXPECT_TRUE(rig.probe.invalid.empty());
    }
}

TEST(FolderHistory, StepsSendTheLinkedPaneAndDoNothingAtTheEnds) {
    HistoryRig rig;
    EXPECT_FALSE(rig.history.HistoryCanStepBack());
    EXPECT_FALSE(rig.history.HistoryCanStepForward());
    // At both ends a step does nothing and raises no event.
    rig.history.HistoryStepBack();
    rig.history.HistoryStepForward();
    EXPECT_TRUE(rig.probe.changes.empty());

    // After 2 the box follows the right pane; the history holds s a b with b current.
    rig.Run("a b 2");
    EXPECT_TRUE(rig.history.HistoryCanStepBack());
    EXPECT_FALSE(rig.history.HistoryCanStepForward());
    // The step browses the pane linked now, the right one, while the left stays at b.
    rig.Run("<");
    EXPECT_EQ(rig.right.CurrentFolder().ParsingName(), rig.tree / "a");
    EXPECT_EQ(rig.left.CurrentFolder().ParsingName(), rig.tree / "b");
    EXPECT_EQ(rig.probe.changes.back(), rig.tree / "a");
    EXPECT_TRUE(rig.history.HistoryCanStepForward());

    const std::size_t changes = rig.probe.changes.size();
    // The first > reaches b; the second, at the newest entry, does nothing, hence one event.
    rig.Run("> >");
    EXPECT_EQ(rig.right.CurrentFolder().ParsingName(), rig.tree / "b");
    EXPECT_EQ(rig.probe.changes.size(), changes + 1);
}

TEST(FolderHistory, EitherMayGoAwayFirst) {
    Tree tree{"a", "b"};
    {
        TVirtualShellHistory history;
        {
            Box probe;
            // The box is destroyed before the history.
            history.SetPathBox(&probe.box);
            probe.box.SetPath(tree / "a");
            probe.box.SetPath(tree / "b");
            EXPECT_TRUE(history.HistoryCanStepBack());
        }
        // The history lets go of the destroyed box, and stepping back afterwards must still
        // return.
        EXPECT_EQ(history.PathBox(), nullptr);
        history.HistoryStepBack();
    }
    Box probe;
    {
        TVirtualShellHistory history;
        // Now the history goes first; the box keeps working and raises its change once.
        history.SetPathBox(&probe.box);
    }
    probe.box.SetPath(tree / "a");
    EXPECT_EQ(probe.changes.size(), 1u);
}

}  // namespace
