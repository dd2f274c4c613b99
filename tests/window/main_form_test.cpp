#include "window/main_form.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QToolBar>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <functional>

#include "app/app_manager.h"
#include "config/data_folder.h"
#include "config/prefs_store.h"
#include "config/settings_store.h"
#include "platform/framework/application.h"
#include "platform/framework/exceptions.h"
#include "platform/shell/file_clipboard.h"
#include "support/main_window.h"
#include "support/next_popup.h"
#include "support/recorded_messages.h"
#include "support/temp_folder.h"

namespace {

// One main window for the whole program, as in the program itself.
class MainForm : public MainWindowSuite {};

TEST_F(MainForm, StartsInTwoStagesAndShowsItself) {
    EXPECT_EQ(form->windowTitle(), "kivroFile (v2.1.2)");
    EXPECT_EQ(DataDir, root->Path() + "/data/");
    EXPECT_TRUE(std::filesystem::is_directory(root->Path() + "/data"));
    EXPECT_EQ(ActiveBrowserIdx, 1);
    EXPECT_EQ(form->TabSet->TabCount(), 1);
    EXPECT_EQ(form->TabSet->Caption(0), "My Computer");

    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));  // the second stage ran
    EXPECT_FALSE(form->FirstTimeTimer->Enabled());
    EXPECT_TRUE(form->ForegroundTimer->Enabled());
    EXPECT_TRUE(form->WorkTimer->Enabled());
    EXPECT_TRUE(form->RightFrame->isVisibleTo(form));
    EXPECT_EQ(form->Browser1->ExplorerCombobox(), form->PathBox);
    EXPECT_EQ(form->Browser2->ExplorerCombobox(), nullptr);
    EXPECT_EQ(form->Browser2->Color(), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_TRUE(form->Browser1->FileObjects() & foHidden);  // ShowHiddenFiles is on by default
}

TEST_F(MainForm, SpeedButtonsShowOnlyAnImageThatLightensUnderThePointer) {
    for (QToolButton* button : {form->upDirBitBtn, form->goBackBitBtn, form->goForwardBitBtn, form->spawnNewBitBtn,
                                form->ViewBitBtn, form->SaveLayoutsBitBtn, form->SaveFavoritesBitBtn,
                                form->DeleteLayoutBitBtn, form->DeleteFavoriteBitBtn, form->ApplyFilterBitBtn}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(button->text().isEmpty());
        const QImage normal = button->icon().pixmap(kTinyImageSize, QIcon::Normal).toImage();
        const QImage hover = button->icon().pixmap(kTinyImageSize, QIcon::Active).toImage();
        EXPECT_FALSE(normal.isNull());
        EXPECT_NE(normal, hover);
    }
    // The status bar's button keeps its image under the pointer: the next image is the tray icon's.
    const QIcon terminal = form->DosPromptBitBtn->icon();
    EXPECT_TRUE(form->DosPromptBitBtn->text().isEmpty());
    EXPECT_EQ(terminal.pixmap(kTinyImageSize, QIcon::Normal).toImage(),
              terminal.pixmap(kTinyImageSize, QIcon::Active).toImage());
    EXPECT_EQ(form->TinyImages.Count(), 23);
    EXPECT_FALSE(form->PathToolbarCaption->icon().isNull());
    EXPECT_EQ(form->PathToolbarCaption->text(), "Path ");
}

// Browses the pane and waits until it has listed the folder; the window's own handler still runs.
void BrowseAndWait(TVirtualExplorerEasyListview* pane, const std::string& path) {
    int finished = 0;
    const FolderBrowser::TBrowserEvent own = pane->OnEnumFinished;
    pane->OnEnumFinished = [&](FolderBrowser* sender) {
        if (own) own(sender);
        ++finished;
    };
    pane->BrowseToPath(path);
    const bool listed = WaitUntil([&] { return finished > 0; });
    pane->OnEnumFinished = own;
    ASSERT_TRUE(listed);
}

TEST_F(MainForm, TabsFollowTheActivePaneAndFocusFindsOrAddsTabs) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    form->FocusBrowser(2, false, false);
    EXPECT_EQ(ActiveBrowserIdx, 2);
    EXPECT_EQ(form->InactiveIndex(), 1);
    EXPECT_EQ(form->Browser2->ExplorerCombobox(), form->PathBox);
    EXPECT_EQ(form->Browser1->ExplorerCombobox(), nullptr);
    EXPECT_EQ(form->TabSet->TabCount(), 1);  // both panes show My Computer: the same tab

    TempFolder elsewhere;
    BrowseAndWait(form->Browser2, elsewhere.Path());
    ASSERT_EQ(form->TabSet->TabCount(), 1);
    EXPECT_EQ(form->TabSet->FullPaths()[0], elsewhere.Path());  // the selected tab followed the pane

    form->FocusBrowser(1, false, false);  // pane 1 still shows My Computer: no tab holds it
    ASSERT_EQ(form->TabSet->TabCount(), 2);
    EXPECT_EQ(form->TabSet->FullPaths()[1], std::string(kComputerParsingName));
    EXPECT_EQ(form->TabSet->TabIndex(), 1);
    form->FocusBrowser(3, false, false);  // past the last pane: the first, already active
    EXPECT_EQ(ActiveBrowserIdx, 1);
    form->FocusBrowser(2, false, false);
    EXPECT_EQ(form->TabSet->TabIndex(), 0);
    EXPECT_EQ(form->TabSet->TabCount(), 2);
}

TEST_F(MainForm, TabCommandsFollowTheChangeRule) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    TempFolder a;
    TempFolder b;
    form->TabSet->ClearAllTabs();
    form->SpawnNewTabExecute();
    EXPECT_EQ(form->TabSet->TabCount(), 1);
    TVirtualExplorerEasyListview* active = Browsers[ActiveBrowserIdx];
    BrowseAndWait(active, a.Path());
    EXPECT_EQ(form->TabSet->FullPaths()[0], a.Path());

    form->DuplicateTabExecute();  // appended, not selected: the pane stays
    EXPECT_EQ(form->TabSet->TabCount(), 2);
    EXPECT_EQ(form->TabSet->TabIndex(), 0);
    form->CycleTabsExecute();  // the same folder: nothing navigates
    EXPECT_EQ(form->TabSet->TabIndex(), 1);
    EXPECT_EQ(active->CurrentFolder().ParsingName(), a.Path());

    BrowseAndWait(active, b.Path());  // rewrites tab 1
    form->CycleTabsExecute();  // past the last: the first, holding a
    EXPECT_EQ(form->TabSet->TabIndex(), 0);
    ASSERT_TRUE(WaitUntil([&] { return active->CurrentFolder().ParsingName() == a.Path(); }));

    form->CloseCurrentTabExecute();  // the selected one: the last tab is selected, the pane stays
    EXPECT_EQ(form->TabSet->TabCount(), 1);
    EXPECT_EQ(form->TabSet->TabIndex(), 0);
    ProcessEventsFor(50);
    EXPECT_EQ(active->CurrentFolder().ParsingName(), a.Path());
    form->CloseCurrentTabExecute();  // never the last tab
    EXPECT_EQ(form->TabSet->TabCount(), 1);

    form->ShowLongPathsExecute();
    EXPECT_EQ(form->TabSet->Caption(0), b.Path());
    form->ShowLongPathsExecute();
    EXPECT_EQ(form->TabSet->Caption(0), std::filesystem::path(b.Path()).filename().string());

    for (const TTabPosition side : {tpBottom, tpLeft, tpRight, tpTop}) {
        form->CycleTabOrientationExecute();
        EXPECT_EQ(form->TabSet->TabPosition(), side);
    }

    form->activateWindow();
    form->TabSet->setFocus();
    QTest::keyClick(form->TabSet, Qt::Key_N, Qt::AltModifier);  // the New Tab action's shortcut
    EXPECT_EQ(form->TabSet->TabCount(), 2);
    EXPECT_EQ(form->TabSet->FullPaths()[1], std::string(kComputerParsingName));
}

QPoint CenterOfRow(TVirtualExplorerEasyListview* pane, int row) {
    return pane->Layout().RowRect(row).center() - pane->ScrollOffset();
}

TEST_F(MainForm, PaneEventsOpenTabsGoUpSelectAndMoveTheFocus) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    TempFolder tree;
    MakeFolders(tree / "sub");
    WriteTextFile(tree / "file.txt", "");
    form->FocusBrowser(1, false, false);
    BrowseAndWait(form->Browser1, tree.Path());
    const int tabs = form->TabSet->TabCount();

    // A middle click on a folder opens it as a new tab, which the pane then shows.
    QTest::mouseClick(form->Browser1->viewport(), Qt::MiddleButton, {}, CenterOfRow(form->Browser1, 0));
    EXPECT_EQ(form->TabSet->TabCount(), tabs + 1);
    EXPECT_EQ(form->TabSet->FullPaths().back(), tree / "sub");
    ASSERT_TRUE(WaitUntil([] { return form->Browser1->CurrentFolder().ParsingName().ends_with("/sub"); }));
    ASSERT_TRUE(WaitUntil([] { return !form->Browser1->Enumerating(); }));

    // A double click on empty space goes up.
    QTest::mouseDClick(form->Browser1->viewport(), Qt::LeftButton, {}, QPoint(5, form->Browser1->viewport()->height() - 5));
    ASSERT_TRUE(WaitUntil([&] { return form->Browser1->CurrentFolder().ParsingName() == tree.Path(); }));
    ASSERT_TRUE(WaitUntil([] { return !form->Browser1->Enumerating(); }));

    // Space selects the focused item, Ctrl+Space toggles it.
    form->Browser1->setFocus();
    form->Browser1->ClearSelection();
    QTest::keyClick(form->Browser1, Qt::Key_Home);
    form->Browser1->ClearSelection();
    QTest::keyClick(form->Browser1, Qt::Key_Space);
    EXPECT_EQ(form->Browser1->SelectionCount(), 1);
    QTest::keyClick(form->Browser1, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(form->Browser1->SelectionCount(), 0);

    // The selected item never matches the incremental search.
    form->Browser1->ItemForPath(tree / "file.txt").SetSelected(true);
    EXPECT_EQ(form->BrowserIncrementalSearch(form->Browser1->ItemForPath(tree / "file.txt"), "f"), -1);
    EXPECT_EQ(form->BrowserIncrementalSearch(form->Browser1->ItemForPath(tree / "sub"), "SU"), 0);

    // A press in the other pane makes it active; hiding it keeps it active.
    QTest::mouseClick(form->Browser2->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(ActiveBrowserIdx, 2);
    form->ToggleSecondPaneExecute();
    EXPECT_FALSE(form->RightFrame->isVisibleTo(form));
    EXPECT_EQ(ActiveBrowserIdx, 2);
    form->CycleFocusExecute();
    EXPECT_EQ(ActiveBrowserIdx, 1);
    form->ToggleSecondPaneExecute();
    EXPECT_TRUE(form->RightFrame->isVisibleTo(form));
}

// Toggle Second Browser goes through the switches: a switch changed in the store but not applied
// yet (Show Long Paths here) takes effect with it. While both panes show, the splitter keeps each
// of them at least 50 pixels wide, however far its handle is dragged.
TEST_F(MainForm, TheSecondPaneFollowsItsSwitchAndNeitherPaneDragsToNothing) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    const bool longPaths = Settings->GetValue("ShowLongPaths");
    Settings->SetValue("ShowLongPaths", !longPaths);
    form->ToggleSecondPaneExecute();
    EXPECT_FALSE(Settings->GetValue("DualPanes"));
    EXPECT_FALSE(form->RightFrame->isVisibleTo(form));
    EXPECT_EQ(form->Actions.Find("ShowLongPaths")->Checked, !longPaths);
    Settings->SetValue("ShowLongPaths", longPaths);
    form->ToggleSecondPaneExecute();
    EXPECT_TRUE(Settings->GetValue("DualPanes"));
    EXPECT_TRUE(form->RightFrame->isVisibleTo(form));
    EXPECT_EQ(form->Actions.Find("ShowLongPaths")->Checked, longPaths);

    QApplication::processEvents();
    QSplitterHandle* handle = form->Split->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    for (const int toX : {-5000, 5000}) {
        SCOPED_TRACE(toX);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        const QPointF to(grip + QPoint(toX, 0));
        QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(toX, 0));
        QApplication::processEvents();
        EXPECT_GE(form->LeftFrame->width(), 50);
        EXPECT_GE(form->RightFrame->width(), 50);
    }
}

// Ctrl+B in the active right pane hides it with the keyboard in it: the keyboard stays with the
// window, not on a control of the tool bars (where Space would press a button and a box would take
// the typing), and the next Ctrl+B shows the pane again.
TEST_F(MainForm, HidingThePaneThatHasTheKeyboardLeavesItWithTheWindow) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    QApplication::setActiveWindow(form);
    QTest::mouseClick(form->Browser2->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(ActiveBrowserIdx, 2);
    ASSERT_TRUE(form->RightFrame->isAncestorOf(QApplication::focusWidget()));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_FALSE(form->RightFrame->isVisibleTo(form));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->window(), form);
    EXPECT_TRUE(focus->isVisible());
    for (const QToolBar* bar : form->findChildren<QToolBar*>()) {
        EXPECT_FALSE(bar->isAncestorOf(focus)) << focus->objectName().toStdString();
    }
    QTest::keyClicks(focus, "xyz");
    for (const QLineEdit* box : form->findChildren<QLineEdit*>()) {
        EXPECT_FALSE(box->text().contains(QStringLiteral("xyz"))) << box->parent()->objectName().toStdString();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(form->RightFrame->isVisibleTo(form));
    EXPECT_EQ(ActiveBrowserIdx, 2);
}

// Three tabs a, b, c with a selected and shown by the active pane.
TVirtualExplorerEasyListview* ThreeTabs(TForm1* form, const TempFolder& a, const TempFolder& b, const TempFolder& c) {
    form->TabSet->ClearAllTabs();
    form->SpawnNewTabExecute();
    TVirtualExplorerEasyListview* active = Browsers[ActiveBrowserIdx];
    BrowseAndWait(active, a.Path());
    for (const TempFolder* folder : {&b, &c}) {
        form->TabSet->InternalAddTab(std::filesystem::path(folder->Path()).filename().string(), folder->Path(),
                                     ItemListFromPath(folder->Path()));
    }
    return active;
}

QPoint TabCenter(TForm1* form, int index) {
    return form->TabSet->TabArea()->mapFrom(form->TabSet, form->TabSet->TabRect(index).center());
}

TEST_F(MainForm, ArrangeModeMovesTabsByDraggingThem) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    TempFolder a, b, c;
    TVirtualExplorerEasyListview* active = ThreeTabs(form, a, b, c);
    QWidget* strip = form->TabSet->TabArea();

    // The strip's captions turn italic, and nothing the strip holds: the panes' names stay upright.
    const auto italicUnderTheStrip = [] {
        QStringList italic;
        for (const QWidget* part : form->TabSet->DisplayArea()->findChildren<QWidget*>()) {
            if (part->font().italic()) italic << part->metaObject()->className();
        }
        return italic.join(' ').toStdString();
    };
    form->ArrangeTabsClick();
    EXPECT_TRUE(form->ArrangeTabs->Checked);
    EXPECT_TRUE(strip->font().italic());
    EXPECT_EQ(italicUnderTheStrip(), "");
    EXPECT_FALSE(form->Browser1->font().italic());

    QTest::mousePress(strip, Qt::LeftButton, {}, TabCenter(form, 2));  // starts a drag, selects nothing
    EXPECT_TRUE(form->TabSet->Dragging());
    EXPECT_EQ(form->TabSet->TabIndex(), 0);
    QTest::mouseMove(strip, TabCenter(form, 0));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, TabCenter(form, 0));  // c moves first and is activated
    EXPECT_FALSE(form->TabSet->Dragging());
    EXPECT_EQ(form->TabSet->FullPaths(), (std::vector<std::string>{c.Path(), a.Path(), b.Path()}));
    EXPECT_EQ(form->TabSet->TabIndex(), 0);
    ASSERT_TRUE(WaitUntil([&] { return active->CurrentFolder().ParsingName() == c.Path(); }));

    // The selected tab dropped on the last: nothing was selected before the move, so the pane stays.
    QTest::mousePress(strip, Qt::LeftButton, {}, TabCenter(form, 0));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, TabCenter(form, 2));
    EXPECT_EQ(form->TabSet->FullPaths(), (std::vector<std::string>{a.Path(), b.Path(), c.Path()}));
    EXPECT_EQ(form->TabSet->TabIndex(), 2);
    EXPECT_EQ(form->TabSet->LastTabIndex, -1);
    ProcessEventsFor(50);
    EXPECT_EQ(active->CurrentFolder().ParsingName(), c.Path());

    // Dropped where it began: selected without the pane following.
    QTest::mouseClick(strip, Qt::LeftButton, {}, TabCenter(form, 0));
    EXPECT_EQ(form->TabSet->TabIndex(), 0);
    QTest::mouseDClick(strip, Qt::LeftButton, {}, TabCenter(form, 1));  // no duplicate in this mode
    EXPECT_EQ(form->TabSet->TabCount(), 3);
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(strip->width() - 2, strip->height() - 2));
    EXPECT_FALSE(form->TabSet->Dragging());  // off the tabs: cancelled at once
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(strip->width() - 2, strip->height() - 2));
    ProcessEventsFor(50);
    EXPECT_EQ(active->CurrentFolder().ParsingName(), c.Path());

    form->ArrangeTabsClick();
    EXPECT_FALSE(form->ArrangeTabs->Checked);
    EXPECT_EQ(form->TabSet->DragMode(), dmManual);
    EXPECT_FALSE(strip->font().italic());
    QTest::mouseClick(strip, Qt::LeftButton, {}, TabCenter(form, 1));  // presses select again
    EXPECT_EQ(form->TabSet->TabIndex(), 1);
}

// Sends a file drag event of the given kind to the tab strip at a point, returns whether the strip
// would take the drop.
bool SendFileDrag(TForm1* form, QEvent::Type type, QPoint point) {
    QMimeData files;
    files.setUrls(QList<QUrl>{QUrl::fromLocalFile(QDir::tempPath())});
    QWidget* strip = form->TabSet->TabArea();
    if (type == QEvent::DragLeave) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(strip, &leave);
        return false;
    }
    if (type == QEvent::DragEnter) {
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, {});
        QApplication::sendEvent(strip, &enter);
        return false;
    }
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(strip, &move);
    return move.isAccepted();
}

TEST_F(MainForm, FileDragsRestingOnATabSwitchToIt) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    TempFolder a, b, c;
    TVirtualExplorerEasyListview* active = ThreeTabs(form, a, b, c);

    SendFileDrag(form, QEvent::DragEnter, TabCenter(form, 2));
    EXPECT_EQ(form->TabSet->DragSwitchTab, 2);
    EXPECT_FALSE(SendFileDrag(form, QEvent::DragMove, TabCenter(form, 2)));  // the drop is refused; too early to switch
    EXPECT_EQ(form->TabSet->TabIndex(), 0);
    // No more events: the resting pointer switches after the delay all the same.
    QCursor::setPos(form->TabSet->TabArea()->mapToGlobal(TabCenter(form, 2)));
    ASSERT_TRUE(WaitUntil([] { return form->TabSet->TabIndex() == 2; }));
    EXPECT_EQ(form->TabSet->DragSwitchTab, -1);
    ASSERT_TRUE(WaitUntil([&] { return active->CurrentFolder().ParsingName() == c.Path(); }));
    SendFileDrag(form, QEvent::DragLeave, {});
    EXPECT_FALSE(form->DropFileTarget->DragInside());

    SendFileDrag(form, QEvent::DragEnter, TabCenter(form, 1));
    SendFileDrag(form, QEvent::DragMove, TabCenter(form, 2));  // back on the selected tab: nothing waits
    EXPECT_EQ(form->TabSet->DragSwitchTab, -1);
    SendFileDrag(form, QEvent::DragLeave, {});

    Settings->SetValue("SwitchTabsOnDrag", false);
    form->TabSet->DragSwitchTickCount = 0;
    SendFileDrag(form, QEvent::DragEnter, TabCenter(form, 1));
    SendFileDrag(form, QEvent::DragMove, TabCenter(form, 1));
    SendFileDrag(form, QEvent::DragLeave, {});
    EXPECT_EQ(form->TabSet->TabIndex(), 2);
    Settings->SetValue("SwitchTabsOnDrag", true);
}

TEST_F(MainForm, TabPopupActsOnThePressedTabAndFirstStartFocusLeavesTabsAlone) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    TempFolder a, b, c;
    TVirtualExplorerEasyListview* active = ThreeTabs(form, a, b, c);
    QWidget* strip = form->TabSet->TabArea();

    ChooseFromNextPopup("Duplicate Tab");
    QTest::mousePress(strip, Qt::RightButton, {}, TabCenter(form, 2));
    EXPECT_EQ(form->TabSet->FullPaths(), (std::vector<std::string>{a.Path(), b.Path(), c.Path(), c.Path()}));
    EXPECT_EQ(form->TabSet->TabIndex(), 0);

    ChooseFromNextPopup("Close Tab");
    QTest::mousePress(strip, Qt::RightButton, {}, TabCenter(form, 1));
    EXPECT_EQ(form->TabSet->FullPaths(), (std::vector<std::string>{a.Path(), c.Path(), c.Path()}));
    EXPECT_EQ(form->TabSet->TabIndex(), 0);
    ProcessEventsFor(50);
    EXPECT_EQ(active->CurrentFolder().ParsingName(), a.Path());

    // At the first start the tabs are not yet loaded: focusing a pane looks for no tab.
    const int first = ActiveBrowserIdx;
    form->FocusBrowser(form->InactiveIndex(), true, true);
    EXPECT_NE(ActiveBrowserIdx, first);
    EXPECT_EQ(Browsers[ActiveBrowserIdx]->ExplorerCombobox(), form->PathBox);
    EXPECT_EQ(form->TabSet->TabCount(), 3);
    EXPECT_EQ(form->TabSet->TabIndex(), 0);
    form->FocusBrowser(first, true, true);
}

// What a double click brings a widget: a press and release, then the second press as a double
// click, and its release.
void DoubleClick(QWidget* widget, QPoint point) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
}

// The handler must go by where the double click was, not by where the pointer is when it runs:
// the pointer is put on the other kind of place each time.
TEST_F(MainForm, ADoubleClickCopiesTheTabUnderItOrOpensANewTabOffTheTabs) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    // Four tabs named after temporary folders can fill the line of a window of the first-run
    // width; a wider one keeps room after them.
    const QSize size = form->size();
    form->resize(size.width() + 200, size.height());
    const auto restoreSize = qScopeGuard([&] { form->resize(size); });
    TempFolder a, b, c;
    TVirtualExplorerEasyListview* active = ThreeTabs(form, a, b, c);
    QWidget* strip = form->TabSet->TabArea();
    const QPoint offTheTabs(strip->width() - 2, strip->height() / 2);
    const auto isOffTheTabs = [&] {
        const QPoint point = strip->mapTo(form->TabSet, offTheTabs);
        return form->TabSet->IndexOfTabAt(point.x(), point.y()) < 0;
    };
    ASSERT_TRUE(isOffTheTabs());

    // On a tab that is not selected: its first click selects it, then it is copied to the end.
    QCursor::setPos(strip->mapToGlobal(offTheTabs));
    DoubleClick(strip, TabCenter(form, 1));
    EXPECT_EQ(form->TabSet->FullPaths(), (std::vector<std::string>{a.Path(), b.Path(), c.Path(), b.Path()}));
    EXPECT_EQ(form->TabSet->TabIndex(), 1);
    ASSERT_TRUE(WaitUntil([&] { return active->CurrentFolder().ParsingName() == b.Path(); }));

    // Off the tabs: a new tab for the new-tab folder, selected, and the pane goes there.
    ASSERT_TRUE(isOffTheTabs());
    QCursor::setPos(strip->mapToGlobal(TabCenter(form, 0)));
    DoubleClick(strip, offTheTabs);
    ASSERT_EQ(form->TabSet->TabCount(), 5);
    EXPECT_EQ(form->TabSet->FullPaths().back(), std::string(kComputerParsingName));
    EXPECT_EQ(form->TabSet->TabIndex(), 4);
    ASSERT_TRUE(WaitUntil([&] { return active->CurrentFolder().ParsingName() == kComputerParsingName; }));
}

TEST_F(MainForm, AMiddleClickClosesTheTabUnderItButNeverTheLast) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    TempFolder a, b, c;
    TVirtualExplorerEasyListview* active = ThreeTabs(form, a, b, c);
    QWidget* strip = form->TabSet->TabArea();

    // Another tab, closed as the button comes up: the selection and the pane stay.
    QTest::mousePress(strip, Qt::MiddleButton, {}, TabCenter(form, 1));
    EXPECT_EQ(form->TabSet->TabCount(), 3);
    QTest::mouseRelease(strip, Qt::MiddleButton, {}, TabCenter(form, 1));
    EXPECT_EQ(form->TabSet->FullPaths(), (std::vector<std::string>{a.Path(), c.Path()}));
    EXPECT_EQ(form->TabSet->TabIndex(), 0);

    // The selected tab: the last one is selected, while the pane keeps its folder.
    QTest::mouseClick(strip, Qt::MiddleButton, {}, TabCenter(form, 0));
    EXPECT_EQ(form->TabSet->FullPaths(), (std::vector<std::string>{c.Path()}));
    EXPECT_EQ(form->TabSet->TabIndex(), 0);

    QTest::mouseClick(strip, Qt::MiddleButton, {}, TabCenter(form, 0));
    EXPECT_EQ(form->TabSet->FullPaths(), (std::vector<std::string>{c.Path()}));
    ProcessEventsFor(50);
    EXPECT_EQ(active->CurrentFolder().ParsingName(), a.Path());
}

TEST_F(MainForm, CloseAllTabsLeavesOneNewTabAndThePaneWhereItWas) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    TempFolder a, b, c;
    TVirtualExplorerEasyListview* active = ThreeTabs(form, a, b, c);
    form->TabSet->SetTabIndex(2);

    ChooseFromNextPopup("Close All Tabs");
    QTest::mousePress(form->TabSet->TabArea(), Qt::RightButton, {}, TabCenter(form, 1));
    EXPECT_EQ(form->TabSet->FullPaths(), (std::vector<std::string>{std::string(kComputerParsingName)}));
    EXPECT_EQ(form->TabSet->Caption(0), "My Computer");
    EXPECT_EQ(form->TabSet->TabIndex(), 0);
    ProcessEventsFor(50);
    EXPECT_EQ(active->CurrentFolder().ParsingName(), a.Path());
}

// The selected tab names the folder that the active pane and the path box show.
void ExpectSelectedTabShowsThePane(TForm1* form, TVirtualExplorerEasyListview* pane, const std::string& folder) {
    ASSERT_GE(form->TabSet->TabIndex(), 0);
    const auto selected = static_cast<std::size_t>(form->TabSet->TabIndex());
    EXPECT_EQ(pane->CurrentFolder().ParsingName(), folder);
    EXPECT_EQ(form->PathBox->Path(), folder);
    EXPECT_EQ(form->TabSet->FullPaths()[selected], folder);
    EXPECT_EQ(form->TabSet->Caption(static_cast<int>(selected)), std::filesystem::path(folder).filename().string());
}

// A new-tab folder that is not there leaves the pane where it is; the new tab follows the pane.
TEST_F(MainForm, NewTabForAFolderThatIsNotThereFollowsThePane) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    TempFolder shown;
    form->TabSet->ClearAllTabs();
    form->SpawnNewTabExecute();
    TVirtualExplorerEasyListview* active = Browsers[ActiveBrowserIdx];
    BrowseAndWait(active, shown.Path());
    const TKivroPref before = Prefs->GetPref("NewTabDefaultFolder");
    const auto restorePref = qScopeGuard([&] {
        Prefs->SetValue("NewTabDefaultFolder", before.Value);
        Prefs->SetValue2("NewTabDefaultFolder", before.Value2);
    });
    Prefs->SetValue("NewTabDefaultFolder", std::string("gone"));
    Prefs->SetValue2("NewTabDefaultFolder", shown / "gone");

    RecordedMessages messages;
    form->activateWindow();
    form->TabSet->setFocus();
    QTest::keyClick(form->TabSet, Qt::Key_N, Qt::AltModifier);
    ASSERT_EQ(form->TabSet->TabCount(), 2);
    EXPECT_EQ(form->TabSet->TabIndex(), 1);
    ExpectSelectedTabShowsThePane(form, active, shown.Path());
    EXPECT_TRUE(messages.texts.empty());
}

// A tab whose folder was removed meanwhile is selected, the pane stays, and the tab follows it.
TEST_F(MainForm, SelectingATabWhoseFolderIsGoneKeepsThePaneAndTheTabFollowsIt) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    TempFolder a, b, c;
    TVirtualExplorerEasyListview* active = ThreeTabs(form, a, b, c);
    std::filesystem::remove_all(c.Path());

    RecordedMessages messages;
    QTest::mouseClick(form->TabSet->TabArea(), Qt::LeftButton, {}, TabCenter(form, 2));
    EXPECT_EQ(form->TabSet->TabIndex(), 2);
    ProcessEventsFor(50);
    ExpectSelectedTabShowsThePane(form, active, a.Path());
    EXPECT_EQ(form->TabSet->FullPaths(), (std::vector<std::string>{a.Path(), b.Path(), a.Path()}));
    EXPECT_TRUE(messages.texts.empty());
}

// Back, Forward and Up move the active pane only, and its selected tab follows.
TEST_F(MainForm, HistoryAndUpMoveTheActivePaneAndTheSelectedTabFollows) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    TempFolder tree;
    MakeFolders(tree / "a/b");
    form->FocusBrowser(1, false, false);
    const std::string otherFolder = form->Browser1->CurrentFolder().ParsingName();
    form->FocusBrowser(2, false, false);
    BrowseAndWait(form->Browser2, tree / "a");
    BrowseAndWait(form->Browser2, tree / "a/b");
    const auto selectedTab = [] { return form->TabSet->FullPaths()[static_cast<std::size_t>(form->TabSet->TabIndex())]; };
    ASSERT_EQ(selectedTab(), tree / "a/b");

    struct Step {
        const char* command;
        std::function<void()> give;
        std::string expected;
    };
    const Step steps[] = {
        {"Alt+Left", [] { QTest::keyClick(form->Browser2, Qt::Key_Left, Qt::AltModifier); }, tree / "a"},
        {"Alt+Right", [] { QTest::keyClick(form->Browser2, Qt::Key_Right, Qt::AltModifier); }, tree / "a/b"},
        {"Up", [] {
             ASSERT_TRUE(WaitUntil([] { return form->upDirBitBtn->isEnabled(); }));
             form->upDirBitBtn->click();
         }, tree / "a"},
    };
    form->Browser2->setFocus();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        step.give();
        ASSERT_TRUE(WaitUntil([&] { return form->Browser2->CurrentFolder().ParsingName() == step.expected; }));
        EXPECT_EQ(selectedTab(), step.expected);
        EXPECT_EQ(ActiveBrowserIdx, 2);
        EXPECT_EQ(form->Browser1->CurrentFolder().ParsingName(), otherFolder);
        ASSERT_TRUE(WaitUntil([] { return !form->Browser2->Enumerating(); }));
    }
}

TEST_F(MainForm, FileCommandsActOnTheActivePaneWhereItemsMayBeMade) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    TempFolder tree, source;
    WriteTextFile(source / "pasted.txt", "p");
    form->FocusBrowser(1, false, false);
    BrowseAndWait(form->Browser1, tree.Path());
    ASSERT_EQ(form->TabSet->FullPaths()[static_cast<std::size_t>(form->TabSet->TabIndex())], tree.Path());

    // The pane menu offers New Folder in a folder that takes new items, and Paste only with files
    // on the clipboard.
    QApplication::clipboard()->clear();
    form->BrowserPopupPopup();
    EXPECT_TRUE(form->NewFolderMenuItem->Enabled);
    EXPECT_FALSE(form->PasteMenuItem->Enabled);
    PutFilesOnClipboard({source / "pasted.txt"}, false);
    form->BrowserPopupPopup();
    EXPECT_TRUE(form->PasteMenuItem->Enabled);

    // Ctrl+V in the pane reaches the menu's Paste.
    form->Browser1->setFocus();
    QTest::keyClick(form->Browser1, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return Exists(tree / "pasted.txt"); }));
    EXPECT_TRUE(Exists(source / "pasted.txt"));

    // New Folder goes into the selected tab's folder and starts its rename.
    form->CreateNewFolderExecute();
    EXPECT_TRUE(Exists(tree / "New Folder"));
    ASSERT_TRUE(WaitUntil([] { return form->Browser1->Editing(); }));
    QTest::keyClick(form->Browser1->Editor(), Qt::Key_Escape);

    // A middle click on empty space opens the New menu where items may be made.
    const QPoint empty(form->Browser1->viewport()->width() - 5, form->Browser1->viewport()->height() - 5);
    QTimer::singleShot(100, [] { form->VirtualShellNewMenu->close(); });
    QTest::mouseClick(form->Browser1->viewport(), Qt::MiddleButton, {}, empty);
    bool shown = false;
    ASSERT_TRUE(WaitUntil([&] { return (shown = shown || form->VirtualShellNewMenu->isVisible()) && !form->VirtualShellNewMenu->isVisible(); }, 2000));
    std::string target;
    form->VirtualShellNewMenuCreateNewFile(form->VirtualShellNewMenu, "Folder", target);
    EXPECT_EQ(target, tree.Path());

    form->FolderPropertiesExecute();
    auto* properties = qobject_cast<QDialog*>(QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget()
                                                                                         : nullptr);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle().endsWith(" Properties") && window->isVisible()) properties = qobject_cast<QDialog*>(window);
    }
    ASSERT_NE(properties, nullptr);
    properties->close();

    // My Computer takes no new items: nothing is offered and nothing happens.
    BrowseAndWait(form->Browser1, std::string(kComputerParsingName));
    form->BrowserPopupPopup();
    EXPECT_FALSE(form->NewFolderMenuItem->Enabled);
    EXPECT_FALSE(form->PasteMenuItem->Enabled);
    const std::string cwd = std::filesystem::current_path().string();
    const std::vector<std::string> places{HomePath(), cwd, "", cwd + "/" + std::string(kComputerParsingName)};
    std::vector<bool> existed;
    for (const std::string& place : places) existed.push_back(Exists(place + "/New Folder"));
    form->CreateNewFolderExecute();
    for (std::size_t i = 0; i < places.size(); ++i) EXPECT_EQ(Exists(places[i] + "/New Folder"), existed[i]) << places[i];
    EXPECT_FALSE(form->Browser1->Editing());
    QTest::mouseClick(form->Browser1->viewport(), Qt::MiddleButton, {}, empty);
    ProcessEventsFor(100);
    EXPECT_FALSE(form->VirtualShellNewMenu->isVisible());
    QApplication::clipboard()->clear();
}

TEST_F(MainForm, ShellBarsFitTheirDockAndTheLauncherMenuNeedsAButtonUnderThePointer) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    form->DrivesToolbar->show();
    form->LauncherToolbar->show();
    form->addToolBar(Qt::LeftToolBarArea, form->DrivesToolbar);
    form->ToolbarDockChanged(form->DrivesToolbar);
    ASSERT_GT(form->Drives->ButtonCount(), 0);
    EXPECT_EQ(form->Drives->Width(), 22);
    EXPECT_EQ(form->Drives->ButtonCaptionOptions(), 0u);
    EXPECT_EQ(form->Drives->Height(), form->Drives->LastButtonGeometry().bottom() + 1 + 3);
    form->addToolBar(Qt::TopToolBarArea, form->DrivesToolbar);  // the dock change lays it out
    EXPECT_TRUE(WaitUntil([] { return form->Drives->Height() == 22; }));
    EXPECT_EQ(form->Drives->Align(), alTop);
    EXPECT_EQ(form->Drives->ButtonCaptionOptions(), coDriveLetterOnly);
    EXPECT_EQ(form->Drives->Width(), form->Drives->LastButtonGeometry().right() + 1 + 3);

    // An empty launcher reaches one button's size.
    form->addToolBar(Qt::LeftToolBarArea, form->LauncherToolbar);
    form->ToolbarDockChanged(form->LauncherToolbar);
    EXPECT_EQ(form->Launcher->Width(), 23);
    EXPECT_EQ(form->Launcher->Height(), 22);
    EXPECT_THROW(form->LauncherPopupPopup(), EAbort);
    form->addToolBar(Qt::BottomToolBarArea, form->LauncherToolbar);
    EXPECT_TRUE(WaitUntil([] { return form->Launcher->Height() == 22; }));
    // A move between the top and the bottom keeps the orientation and is laid out all the same.
    form->addToolBar(Qt::BottomToolBarArea, form->DrivesToolbar);
    EXPECT_TRUE(WaitUntil([] { return form->Drives->Align() == alBottom; }));
    EXPECT_EQ(form->Launcher->Width(), 23);

    // A new button lays the bar out again; the menu opens over it only.
    TempFolder target;
    form->Launcher->AddButton(target.Path());
    ASSERT_EQ(form->Launcher->ButtonCount(), 1);
    EXPECT_EQ(form->Launcher->Width(), form->Launcher->LastButtonGeometry().right() + 1 + 23);
    QCursor::setPos(form->Launcher->mapToGlobal(QPoint(form->Launcher->Width() - 5, 11)));
    EXPECT_THROW(form->LauncherPopupPopup(), EAbort);
    QCursor::setPos(form->Launcher->mapToGlobal(form->Launcher->LastButtonGeometry().center()));
    EXPECT_NO_THROW(form->LauncherPopupPopup());
    form->DeleteLaunchItemClick();
    EXPECT_EQ(form->Launcher->ButtonCount(), 0);
    EXPECT_EQ(form->Launcher->Width(), 23);

    // A drive button browses the active pane.
    form->FocusBrowser(2, false, false);
    form->Drives->Button(form->Drives->ButtonCount() - 1)->click();
    ASSERT_TRUE(WaitUntil([] { return form->Browser2->CurrentFolder().ParsingName() ==
                                      form->Drives->ButtonTarget(form->Drives->ButtonCount() - 1); }));
    form->DrivesToolbar->hide();
    form->LauncherToolbar->hide();
}

TEST_F(MainForm, ActionsStandInTheirOrderAndTheSimplePaneCommandsCycle) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    std::vector<std::string> cuts;
    for (int i = 0; i < form->Actions.Count(); ++i) {
        if (form->Actions.Item(i).Category == "kivroCuts") cuts.push_back(form->Actions.Item(i).Caption);
    }
    ASSERT_EQ(cuts.size(), 26u);
    EXPECT_EQ(cuts.front(), "Cycle Focus");
    EXPECT_EQ(cuts[8], "Refresh");
    EXPECT_EQ(cuts.back(), "Toggle Second Browser");
    EXPECT_EQ(form->Actions.Find("EmptyRecycle")->Hint, "Empty the recycle bin.  No confirmation, be careful!");
    EXPECT_EQ(form->ViewBitBtn->toolTip(), "Cycle between all the different directory view types.");

    TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
    struct Step {
        int from, to;
    };
    for (const Step step : {Step{0, 1}, Step{4, 5}, Step{6, 0}, Step{7, 0}}) {
        pane->SetView(step.from);
        form->ViewBitBtn->click();  // runs Cycle View
        EXPECT_EQ(pane->View(), step.to) << step.from;
    }
    for (const Step step : {Step{16, 17}, Step{17, 4}, Step{30, 4}}) {
        pane->SetFontSize(step.from);
        form->CycleFontSizeExecute();
        EXPECT_EQ(pane->FontSize(), step.to) << step.from;
    }
    pane->SetView(elsReport);
    TEasyColumn column = pane->FocusedColumnOrFirst();
    column.SetSortDirection(esdNone);
    std::vector<TEasySortDirection> seen;
    for (int i = 0; i < 3; ++i) {
        form->CycleSortOrderExecute();
        seen.push_back(pane->FocusedColumnOrFirst().SortDirection());
    }
    EXPECT_EQ(seen, (std::vector<TEasySortDirection>{esdAscending, esdDescending, esdAscending}));
    pane->SetView(elsList);
}

TEST_F(MainForm, ToolbarTicksFollowTheToolbarsAndTheLockHoldsThemInPlace) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    TMenuItem* favorites = form->ToggleItems[5];
    EXPECT_FALSE(form->ToggleItems[1]->Visible);
    EXPECT_TRUE(favorites->Checked);
    EXPECT_FALSE(form->ToggleItems[7]->Checked);

    form->ToggleToolbarClick(favorites);
    EXPECT_FALSE(form->FavoritesToolbar->isVisible());
    EXPECT_FALSE(favorites->Checked);
    form->ToggleToolbarClick(favorites);
    EXPECT_TRUE(form->FavoritesToolbar->isVisible());
    EXPECT_TRUE(favorites->Checked);

    form->FavoritesToolbar->findChild<QToolButton*>("CloseButton")->click();  // closed by the user
    EXPECT_FALSE(form->FavoritesToolbar->isVisible());
    EXPECT_FALSE(favorites->Checked);
    form->ToggleToolbarClick(favorites);
    EXPECT_TRUE(favorites->Checked);

    form->LockToolbarsClick();
    EXPECT_TRUE(form->LockToolbars->Checked);
    for (int tag = 1; tag <= 8; ++tag) EXPECT_FALSE(Toolbars[tag]->isMovable()) << tag;
    form->LockToolbarsClick();
    EXPECT_FALSE(form->LockToolbars->Checked);
    EXPECT_TRUE(form->PathToolbar->isMovable());
}

TEST_F(MainForm, ClosingStopsTheTimersAndSavesTheLauncher) {
    ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
    ASSERT_TRUE(form->ForegroundTimer->Enabled());
    ASSERT_TRUE(form->WorkTimer->Enabled());
    form->Launcher->AddButton(root->Path());
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->ForegroundTimer->Enabled());
    EXPECT_FALSE(form->WorkTimer->Enabled());
    EXPECT_NE(ReadTextFile(LauncherFile).find(root->Path()), std::string::npos);

    // The end of the desktop session stops the timers too, saves and quits.
    AppManager->StartTimers();
    std::remove(LauncherFile.c_str());
    form->SessionEnding();
    EXPECT_TRUE(Exists(LauncherFile));
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->ForegroundTimer->Enabled());
    EXPECT_FALSE(form->WorkTimer->Enabled());
}

}  // namespace
