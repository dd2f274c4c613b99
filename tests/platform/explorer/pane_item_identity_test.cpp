// The item menu, the in-place editor and a drag act on the item they were started for while the
// folder's listing changes under them: entries listed before it removed or renamed on disk (the
// rest move up by as many places), or the item itself removed, or (for the editor) renamed away
// with a new item made under its name. The changes reach the pane through the change notifier, as
// they do when another program makes them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/explorer/explorer_pane.h"
#include "platform/explorer/file_operation_runner.h"
#include "platform/explorer/pane_file_actions.h"
#include "platform/explorer/properties_dialog.h"
#include "platform/framework/message_box.h"
#include "platform/shell/change_notifier.h"
#include "platform/shell/file_clipboard.h"
#include "support/next_popup.h"
#include "support/recorded_starts.h"
#include "support/temp_folder.h"
#include "support/xdg_tree.h"

namespace {

enum class Change { RemoveBefore, RenameBefore, RemoveTarget, ReplaceTarget };

const char* NameOf(Change change) {
    switch (change) {
        case Change::RemoveBefore: return "entries before it removed";
        case Change::RenameBefore: return "entries before it renamed";
        case Change::RemoveTarget: return "the item itself removed";
        case Change::ReplaceTarget: return "the item renamed away and a new item made under its name";
    }
    return "";
}

class PaneItemIdentity : public testing::Test {
protected:
    void SetUp() override {
        xdg.Write("system-data/applications/editor.desktop",
                  "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\nMimeType=text/plain;\n");
        savedDelay = GlobalChangeNotifier().ChangeDispatchDelay;
        GlobalChangeNotifier().ChangeDispatchDelay = 50;
        GlobalChangeNotifier().RegisterControlWatch(&pane);
        pane.SetView(elsReport);
        pane.resize(600, 1200);
        pane.show();
        pane.OnEnumFinished = [this](FolderBrowser*) { ++finished; };
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            messages.push_back(request.text);
            return mrYes;
        });
    }
    void TearDown() override {
        SetMessageBoxResponder(nullptr);
        GlobalChangeNotifier().UnregisterControlWatch(&pane);
        GlobalChangeNotifier().ChangeDispatchDelay = savedDelay;
        QApplication::clipboard()->clear();
        for (TPropertiesDialog* dialog : pane.findChildren<TPropertiesDialog*>()) delete dialog;
    }

    // A folder of its own for one run: 41 files (or folders) f01…f41, shown and watched. The
    // target is an entry in the middle of the listing with at least two rows above it, and the
    // entries to change are the first two of the listing and the first two rows, so that both
    // the places in the listing and the rows shift.
    void Prepare(bool folders) {
        shown = root / NumberedName("run", ++runs);
        MakeFolders(shown);
        for (int i = 1; i <= 41; ++i) {
            const std::string name = (i < 10 ? "f0" : "f") + std::to_string(i) + (folders ? "" : ".txt");
            if (folders) {
                MakeFolders(shown + "/" + name);
            } else {
                WriteTextFile(shown + "/" + name, name);
            }
        }
        const int before = finished;
        pane.BrowseToPath(shown);
        ASSERT_TRUE(WaitUntil([&] { return finished > before; }));
        GlobalChangeNotifier().SetControlWatchFolder(&pane, shown);
        const TFolderModel& model = pane.Model();
        ASSERT_EQ(model.Count(), 41);
        int index = model.Count() / 2;
        while (RowOf(model.At(index).ParsingName()) < 2) ++index;
        target = model.At(index).ParsingName();
        targetIndex = index;
        changed.clear();
        for (const std::string& path : {model.At(0).ParsingName(), model.At(1).ParsingName(),
                                        shown + "/" + pane.ItemAtRow(0).Caption(),
                                        shown + "/" + pane.ItemAtRow(1).Caption()}) {
            if (std::find(changed.begin(), changed.end(), path) == changed.end()) changed.push_back(path);
        }
        messages.clear();
    }

    int RowOf(const std::string& path) {
        const TEasyItem item = pane.ItemForPath(path);
        for (int row = 0; row < pane.RowCount(); ++row) {
            if (pane.ItemAtRow(row) == item) return row;
        }
        return -1;
    }

    void Select(const std::string& path) {
        pane.ClearSelection();
        TEasyItem item = pane.ItemForPath(path);
        ASSERT_TRUE(item) << path;
        item.SetSelected(true);
        item.SetFocused(true);
    }

    // Whether the pane came to list none of the entries gone and all of those come.
    bool TookIn(const std::vector<std::string>& gone, const std::vector<std::string>& come) {
        return WaitUntil([&] {
            if (pane.Enumerating()) return false;
            const auto listed = [&](const std::string& path) { return static_cast<bool>(pane.ItemForPath(path)); };
            return std::none_of(gone.begin(), gone.end(), listed) && std::all_of(come.begin(), come.end(), listed);
        });
    }

    std::string MovedTarget() const { return target + "-moved"; }

    // Changes the folder on disk and, with `waitForPane`, waits until the pane has taken the
    // change in.
    void ChangeListing(bool waitForPane = true) {
        std::vector<std::string> gone;
        std::vector<std::string> come;
        if (change == Change::ReplaceTarget) {
            std::filesystem::rename(target, MovedTarget());
            WriteTextFile(target, "newcomer");
            come = {MovedTarget(), target};
            intruder = target;  // the newcomer stands under the target's name
            if (waitForPane) {
                ASSERT_TRUE(TookIn(gone, come)) << "the pane did not take in the change";
            }
            return;
        }
        if (change == Change::RemoveTarget) {
            std::filesystem::remove(target);
            gone.push_back(target);
        } else {
            for (const std::string& path : changed) {
                if (change == Change::RemoveBefore) {
                    std::filesystem::remove(path);
                } else {
                    std::filesystem::rename(path, path + "-renamed");
                    come.push_back(path + "-renamed");
                }
                gone.push_back(path);
            }
        }
        ASSERT_TRUE(TookIn(gone, come)) << "the pane did not take in the change";
        // Another entry now stands where the target stood.
        ASSERT_LT(targetIndex, pane.Model().Count());
        intruder = pane.Model().At(targetIndex).ParsingName();
        ASSERT_NE(intruder, target) << "the change did not move the target";
    }

    // Opens the item menu of the selection, changes the listing while it is open, then chooses
    // the entry at the path of captions (a submenu's caption first).
    void ChooseAfterChange(const std::vector<QString>& captions) {
        bool chosen = false;
        std::string seen;
        OnNextPopup([&](QMenu* menu) {
            ChangeListing();
            if (HasFatalFailure()) {
                menu->close();
                return;
            }
            QMenu* level = menu;
            for (std::size_t depth = 0; depth < captions.size() && level != nullptr; ++depth) {
                QAction* found = nullptr;
                for (QAction* action : level->actions()) {
                    seen += action->text().toStdString() + ";";
                    if (action->text() == captions[depth]) found = action;
                }
                if (found == nullptr) break;
                if (depth + 1 < captions.size()) {
                    level = found->menu();
                    if (level != nullptr) emit level->aboutToShow();  // fills it
                    continue;
                }
                menu->close();
                found->trigger();
                chosen = true;
                return;
            }
            menu->close();
        });
        pane.FileActions().ShowItemMenu(pane.mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(chosen) << "no " << captions.back().toStdString() << " in " << seen;
    }

    bool OperationRunning() const { return !pane.findChildren<TFileOperation*>().empty(); }
    // What took the target's place, and the entries renamed, are still there.
    void ExpectOthersUntouched() {
        EXPECT_TRUE(Exists(intruder)) << intruder;
        if (change != Change::RenameBefore) return;
        for (const std::string& path : changed) EXPECT_TRUE(Exists(path + "-renamed")) << path;
    }

    XdgTree xdg;  // before the folders: the trash lies in its data folder
    TempFolder root, other;
    TVirtualExplorerEasyListview pane;
    int savedDelay = 0;
    int finished = 0;
    int runs = 0;
    Change change = Change::RemoveBefore;
    std::string shown, target, intruder;
    int targetIndex = -1;
    std::vector<std::string> changed;
    std::vector<std::string> messages;
};

constexpr Change kChanges[] = {Change::RemoveBefore, Change::RenameBefore, Change::RemoveTarget};

// Each command of the item menu, chosen after the listing changed while the menu was open: it
// reaches the item the menu was opened for, or does nothing once that item is gone.
TEST_F(PaneItemIdentity, TheItemMenuActsOnTheItemItWasOpenedFor) {
    struct Command {
        const char* name;
        bool folderTarget;
        std::vector<QString> captions;
        std::function<void()> before;          // once the target is selected
        std::function<void(bool gone)> check;  // after the command ran
    };
    RecordedStarts starts;
    const auto started = [&](const std::string& path) {
        for (const StartRequest& request : starts.requests) {
            if (request.target == path || std::count(request.args.begin(), request.args.end(), path) > 0) return true;
        }
        return false;
    };
    const auto clipboardWith = [&](bool cut) {
        return [&, cut](bool gone) {
            const ClipboardFiles held = ClipboardFilesNow();
            if (gone) {
                EXPECT_TRUE(held.paths.empty()) << held.paths.size();
                return;
            }
            EXPECT_EQ(held.paths, std::vector<std::string>{target});
            EXPECT_EQ(held.cut, cut);
        };
    };
    WriteTextFile(other / "pasted.txt", "p");
    const Command commands[] = {
        {"Open a file", false, {"Open"}, nullptr,
         [&](bool gone) {
             EXPECT_EQ(started(target), !gone);
             EXPECT_FALSE(started(intruder));
         }},
        {"Open a folder", true, {"Open"}, nullptr,
         [&](bool gone) { EXPECT_EQ(pane.CurrentFolder().ParsingName(), gone ? shown : target); }},
        {"Open With", false, {"Open With", "Editor"}, nullptr,
         [&](bool gone) {
             EXPECT_EQ(started(target), !gone);
             EXPECT_FALSE(started(intruder));
         }},
        {"Cut", false, {"Cut"}, nullptr, clipboardWith(true)},
        {"Copy", false, {"Copy"}, nullptr, clipboardWith(false)},
        {"Paste into a folder", true, {"Paste"}, [&] { PutFilesOnClipboard({other / "pasted.txt"}, false); },
         [&](bool gone) {
             if (!gone) {
                 ASSERT_TRUE(WaitUntil([&] { return Exists(target + "/pasted.txt"); }));
             }
             ASSERT_TRUE(WaitUntil([&] { return !OperationRunning(); }));
             EXPECT_FALSE(Exists(intruder + "/pasted.txt"));
             if (gone) {
                 EXPECT_FALSE(Exists(target)) << "the folder gone was made again";
             }
             EXPECT_FALSE(Exists(shown + "/pasted.txt"));
         }},
        {"Move to Trash", false, {"Move to Trash"}, nullptr,
         [&](bool) {
             ASSERT_TRUE(WaitUntil([&] { return !OperationRunning(); }));
             EXPECT_FALSE(Exists(target));
             ExpectOthersUntouched();
         }},
        {"Delete", false, {"Delete"}, nullptr,
         [&](bool gone) {
             ASSERT_TRUE(WaitUntil([&] { return !OperationRunning(); }));
             EXPECT_FALSE(Exists(target));
             EXPECT_EQ(messages.size(), gone ? 0u : 1u);  // the question before deleting
             ExpectOthersUntouched();
         }},
        {"Rename", false, {"Rename"}, nullptr,
         [&](bool gone) {
             ASSERT_EQ(pane.Editing(), !gone);
             if (gone) return;
             EXPECT_EQ(pane.Editor()->text().toStdString(), target.substr(target.find_last_of('/') + 1));
             QTest::keyClick(pane.Editor(), Qt::Key_Escape);
         }},
        {"Properties", false, {"Properties"}, nullptr,
         [&](bool gone) {
             const QList<TPropertiesDialog*> dialogs = pane.findChildren<TPropertiesDialog*>();
             if (gone && dialogs.empty()) return;
             ASSERT_EQ(dialogs.size(), 1);
             EXPECT_EQ(dialogs[0]->ValueText("Name").toStdString(), target.substr(target.find_last_of('/') + 1));
             if (gone) {
                 EXPECT_EQ(dialogs[0]->ValueText("Type"), "Item no longer exists");
             }
             delete dialogs[0];
         }},
    };
    for (const Command& command : commands) {
        for (const Change each : kChanges) {
            SCOPED_TRACE(std::string(command.name) + ", " + NameOf(each));
            change = each;
            starts.requests.clear();
            QApplication::clipboard()->clear();
            Prepare(command.folderTarget);
            if (HasFatalFailure()) return;
            Select(target);
            if (command.before) command.before();
            ChooseAfterChange(command.captions);
            if (HasFatalFailure()) return;
            command.check(change == Change::RemoveTarget);
            if (HasFatalFailure()) return;
        }
    }
}

// The editor opened on an item renames that item when the listing changed meanwhile, and sits
// over its row; once the item is gone, or another item took its name, Enter renames nothing, also
// when the pane has not seen the change yet.
TEST_F(PaneItemIdentity, TheEditorRenamesTheItemItWasOpenedFor) {
    const struct {
        Change change;
        bool seen;  // whether the pane took the change in before Enter
    } cases[] = {{Change::RemoveBefore, true},
                 {Change::RenameBefore, true},
                 {Change::RemoveTarget, true},
                 {Change::ReplaceTarget, true},
                 {Change::ReplaceTarget, false}};
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(NameOf(each.change)) + (each.seen ? "" : ", before the pane noticed"));
        change = each.change;
        Prepare(false);
        if (HasFatalFailure()) return;
        const std::string targetName = target.substr(target.find_last_of('/') + 1);
        Select(target);
        pane.EditItem(pane.ItemForPath(target));
        ASSERT_TRUE(pane.Editing());
        ChangeListing(each.seen);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pane.Editing());
        const bool renamable = change == Change::RemoveBefore || change == Change::RenameBefore;
        if (renamable) {
            const QRect row = pane.Layout().RowRect(RowOf(target)).translated(-pane.ScrollOffset());
            EXPECT_EQ(pane.Editor()->geometry().bottom(), row.bottom()) << "the editor did not follow its item";
        }
        pane.Editor()->setText("renamed.txt");
        QTest::keyClick(pane.Editor(), Qt::Key_Return);
        EXPECT_FALSE(pane.Editing());
        EXPECT_TRUE(Exists(intruder)) << "renamed in its place: " << intruder;
        EXPECT_EQ(Exists(shown + "/renamed.txt"), renamable);
        if (renamable) {
            EXPECT_FALSE(Exists(target));
            continue;
        }
        if (change == Change::ReplaceTarget) {
            EXPECT_EQ(ReadTextFile(target), "newcomer");
            EXPECT_EQ(ReadTextFile(MovedTarget()), targetName) << "the item moved away was touched";
        }
        // told as a rename that failed
        EXPECT_EQ(messages.size(), 1u);
        if (!messages.empty()) {
            EXPECT_NE(messages[0].find(targetName), std::string::npos) << messages[0];
        }
    }
}

// A drag takes the item pressed, even when the rows moved between the press and the drag's start;
// with the item gone meanwhile, no drag starts.
TEST_F(PaneItemIdentity, ADragCarriesTheItemPressed) {
    for (const Change each : kChanges) {
        SCOPED_TRACE(NameOf(each));
        change = each;
        Prepare(false);
        if (HasFatalFailure()) return;
        const QPoint press = pane.Layout().RowRect(RowOf(target)).center() - pane.ScrollOffset();
        QTest::mousePress(pane.viewport(), Qt::LeftButton, {}, press);
        ChangeListing();
        if (HasFatalFailure()) return;
        // The drag is looked at when it ends (at once on a screen without drag and drop), while
        // it still exists.
        std::vector<std::string> dragged;
        bool dragging = false;
        pane.OnOLEDragEnd = [&](TVirtualExplorerEasyListview*) {
            dragging = true;
            if (const QDrag* drag = pane.findChild<QDrag*>(); drag != nullptr && drag->mimeData() != nullptr) {
                dragged = FilesFromMimeData(drag->mimeData()).paths;
            }
        };
        const QPoint away = press + QPoint(0, QApplication::startDragDistance() + 5);
        QMouseEvent move(QEvent::MouseMove, QPointF(away), pane.viewport()->mapToGlobal(QPointF(away)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane.viewport(), &move);
        QTest::mouseRelease(pane.viewport(), Qt::LeftButton, {}, away);
        pane.OnOLEDragEnd = nullptr;
        if (each == Change::RemoveTarget) {
            EXPECT_FALSE(dragging) << dragged.size();
            continue;
        }
        ASSERT_TRUE(dragging) << "no drag started";
        EXPECT_EQ(dragged, std::vector<std::string>{target});
    }
}

// A Shift-click or Shift+Down extends the selection from the item clicked before, when entries
// listed before it came or went meanwhile. With that item gone the range has no start, as the
// focus has no item: only the item reached is selected.
TEST_F(PaneItemIdentity, AShiftRangeStartsAtTheItemClickedBefore) {
    enum class Listing { RemoveBefore, AddBefore, RemoveClicked };
    const struct {
        const char* name;
        Listing listing;
    } listings[] = {{"two entries before it removed", Listing::RemoveBefore},
                    {"two entries before it added", Listing::AddBefore},
                    {"the item clicked removed", Listing::RemoveClicked}};
    const auto rowCenter = [&](int row) { return pane.Layout().RowRect(row).center() - pane.ScrollOffset(); };
    for (const auto& each : listings) {
        for (const bool byKey : {false, true}) {
            SCOPED_TRACE(std::string(each.name) + (byKey ? ", Shift+Down" : ", Shift-click"));
            Prepare(false);
            if (HasFatalFailure()) return;
            const int clickedRow = RowOf(target);
            const std::string later = shown + "/" + pane.ItemAtRow(clickedRow + 3).Caption();
            QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, rowCenter(clickedRow));
            ASSERT_EQ(pane.SelectedPathList(), std::vector<std::string>{target});

            std::vector<std::string> gone;
            std::vector<std::string> come;
            switch (each.listing) {
                case Listing::RemoveBefore:
                    for (const int row : {0, 1}) gone.push_back(shown + "/" + pane.ItemAtRow(row).Caption());
                    break;
                case Listing::AddBefore: come = {shown + "/e01.txt", shown + "/e02.txt"}; break;
                case Listing::RemoveClicked: gone = {target}; break;
            }
            for (const std::string& path : gone) std::filesystem::remove(path);
            for (const std::string& path : come) WriteTextFile(path, "new");
            ASSERT_TRUE(TookIn(gone, come)) << "the pane did not take in the change";
            const bool clickedGone = each.listing == Listing::RemoveClicked;
            if (!clickedGone) {
                ASSERT_NE(RowOf(target), clickedRow) << "the change did not move the item clicked";
            }

            if (byKey) {
                QTest::keyClick(&pane, Qt::Key_Down, Qt::ShiftModifier);
            } else {
                QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCenter(RowOf(later)));
            }
            const std::string reached = pane.FocusItem() ? shown + "/" + pane.FocusItem().Caption() : std::string();
            ASSERT_FALSE(reached.empty()) << "nothing focused";
            std::vector<std::string> expected{reached};
            if (!clickedGone) {
                expected.clear();
                for (int row = RowOf(target); row <= RowOf(reached); ++row) {
                    expected.push_back(shown + "/" + pane.ItemAtRow(row).Caption());
                }
                EXPECT_EQ(expected.size(), byKey ? 2u : 4u);
            }
            EXPECT_EQ(pane.SelectedPathList(), expected);
        }
    }
}

}  // namespace
