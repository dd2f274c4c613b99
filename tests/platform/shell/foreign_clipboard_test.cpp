// Another program holding the clipboard, on a real X server (QT_QPA_PLATFORM=xcb): whether the
// menus offer Paste must be known without asking that program from the window, which would leave
// the window frozen for as long as the program takes to answer.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <optional>

#include "platform/explorer/explorer_pane.h"
#include "platform/explorer/file_operation_runner.h"
#include "platform/explorer/pane_file_actions.h"
#include "platform/explorer/path_box.h"
#include "platform/framework/message_box.h"
#include "platform/shell/clipboard_watch.h"
#include "platform/shell/field_menu.h"
#include "platform/shell/file_clipboard.h"
#include "platform/text/percent.h"
#include "support/foreign_clipboard_owner.h"
#include "support/main_window.h"
#include "support/next_popup.h"
#include "support/temp_folder.h"
#include "window/main_form.h"

namespace {

xcb_connection_t* WindowConnection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

QByteArray Uri(const std::string& path) { return QByteArray::fromStdString(FileUri(path)); }

class ForeignClipboard : public MainWindowSuite {
protected:
    void SetUp() override {
        if (WindowConnection() == nullptr) GTEST_SKIP() << "needs an X server (QT_QPA_PLATFORM=xcb)";
        WatchClipboard();  // as the program does at its start
        ShowFieldMenusWithoutWaiting();
        ASSERT_TRUE(WaitUntil([] { return form->isVisible(); }));
        form->FocusBrowser(1, false, false);
        pane = form->Browser1;
        MakeFolders(shown / "sub");
        WriteTextFile(source / "pasted.txt", "x");
        int finished = 0;
        auto own = pane->OnEnumFinished;
        pane->OnEnumFinished = [&](FolderBrowser* sender) {
            own(sender);
            ++finished;
        };
        pane->BrowseToPath(shown.Path());
        const bool listed = WaitUntil([&] { return finished > 0 && pane->ItemForPath(shown / "sub"); });
        pane->OnEnumFinished = own;
        ASSERT_TRUE(listed);
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            messages.push_back(request.text);
            return mrOk;
        });
    }

    void TearDown() override {
        SetMessageBoxResponder(nullptr);
        EXPECT_EQ(messages, std::vector<std::string>{});
    }

    // A paste has ended once its operation has handled its end.
    static bool PasteEnded() { return form->findChildren<TFileOperation*>().empty(); }

    // The owner takes the clipboard, and the window hears of it, as it has long before a person's
    // next click.
    void Take(ForeignClipboardOwner::Formats formats) {
        int changes = 0;
        const QMetaObject::Connection heard =
            QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [&] { ++changes; });
        owner.Take(std::move(formats));
        const bool changed = WaitUntil([&] { return changes > 0; });
        QObject::disconnect(heard);
        ASSERT_TRUE(changed);
    }

    // Notes whether the next popup menu has Paste enabled; Paste, when asked for, is chosen.
    static void CheckPasteOfNextPopup(std::optional<bool>& enabled, bool choosePaste) {
        OnNextPopup([&enabled, choosePaste](QMenu* menu) {
            QAction* paste = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == "Paste") paste = action;
            }
            menu->close();
            if (paste == nullptr) return;
            enabled = paste->isEnabled();
            if (choosePaste && paste->isEnabled()) paste->trigger();
        });
    }

    // The same for the menu a right click in a text field opens.
    static bool PasteEnabledInFieldMenu(QLineEdit* field, bool choosePaste = false) {
        std::optional<bool> enabled;
        CheckPasteOfNextPopup(enabled, choosePaste);
        const QPoint point = field->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, field->mapToGlobal(point));
        QApplication::sendEvent(field, &event);
        EXPECT_TRUE(WaitUntil([&] { return enabled.has_value(); })) << "no Paste in the menu";
        return enabled.value_or(false);
    }

    // Whether Paste is enabled in the menu a right click opens: over the folder "sub" (selected
    // first, so the click opens its item menu) or over empty space (the pane's own menu); Paste,
    // when asked for, is chosen.
    bool PasteEnabledAfterRightClick(bool overItem, bool choosePaste = false) {
        QPoint point(pane->viewport()->width() - 3, pane->viewport()->height() - 3);
        pane->ClearSelection();
        if (overItem) {
            TEasyItem sub = pane->ItemForPath(shown / "sub");
            sub.SetSelected(true);
            int row = 0;
            while (row < pane->RowCount() && !(pane->ItemAtRow(row) == sub)) ++row;
            point = pane->Layout().RowRect(row).translated(-pane->ScrollOffset()).center();
        }
        std::optional<bool> enabled;
        CheckPasteOfNextPopup(enabled, choosePaste);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, pane->viewport()->mapToGlobal(point));
        QApplication::sendEvent(pane->viewport(), &event);
        EXPECT_TRUE(enabled.has_value()) << "no Paste in the menu";
        return enabled.value_or(false);
    }

    TempFolder shown, source;
    TVirtualExplorerEasyListview* pane = nullptr;
    std::vector<std::string> messages;
    ForeignClipboardOwner owner;
};

// The owner takes every request and never answers: the menus and Ctrl+V come at once with nothing
// to paste, and the window never asked the owner anything. Once the owner copies files and
// answers, Paste is offered and carries them out.
TEST_F(ForeignClipboard, AnOwnerThatNeverAnswersIsNeverAskedByTheWindow) {
    Take({});
    EXPECT_FALSE(PasteEnabledAfterRightClick(true));
    EXPECT_FALSE(PasteEnabledAfterRightClick(false));
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(PasteEnded());
    EXPECT_FALSE(Exists(shown / "pasted.txt"));
    EXPECT_EQ(owner.RequestsFrom(WindowConnection()), 0);
    // The clipboard was asked all the same, off the window's thread.
    EXPECT_TRUE(WaitUntil([&] { return owner.Requests() > 0; }));

    Take({{"x-special/gnome-copied-files", "copy\n" + Uri(source / "pasted.txt")}});
    ASSERT_TRUE(WaitUntil([] { return !ClipboardFilesNow().paths.empty(); }));
    EXPECT_TRUE(PasteEnabledAfterRightClick(true));
    EXPECT_TRUE(PasteEnabledAfterRightClick(false, true));
    EXPECT_TRUE(WaitUntil([&] { return Exists(shown / "pasted.txt") && PasteEnded(); }));
    EXPECT_EQ(ReadTextFile(shown / "pasted.txt"), "x");
    EXPECT_TRUE(Exists(source / "pasted.txt"));
    EXPECT_EQ(owner.RequestsFrom(WindowConnection()), 0);
}

// A text field's menu offers Paste by what the owner is known to offer, never asking it from the
// window; choosing Paste reads the text, as the person asked. With text of the program's own on
// the clipboard the menu is the toolkit's.
TEST_F(ForeignClipboard, TextFieldMenusOfferPasteWithoutAskingTheOwner) {
    struct Field {
        const char* name;
        QLineEdit* edit;
    };
    const Field fields[] = {{"the path box", form->PathBox->LineEdit()},
                            {"the layouts box", form->LayoutsList->lineEdit()}};
    Take({});
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        EXPECT_FALSE(PasteEnabledInFieldMenu(field.edit));
    }
    EXPECT_EQ(owner.RequestsFrom(WindowConnection()), 0);

    Take({{"UTF8_STRING", "pasted words"}});
    ASSERT_TRUE(WaitUntil([] { return WatchedClipboardHoldsText() == true; }));
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        EXPECT_TRUE(PasteEnabledInFieldMenu(field.edit));
    }
    EXPECT_EQ(owner.RequestsFrom(WindowConnection()), 0);
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        field.edit->clear();
        EXPECT_TRUE(PasteEnabledInFieldMenu(field.edit, true));
        EXPECT_EQ(field.edit->text(), "pasted words");
    }

    QGuiApplication::clipboard()->setText("our own words");
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        field.edit->clear();
        EXPECT_TRUE(PasteEnabledInFieldMenu(field.edit, true));
        EXPECT_EQ(field.edit->text(), "our own words");
    }
    QGuiApplication::clipboard()->clear();
    for (const Field& field : fields) field.edit->clear();
    QTest::keyClick(form->PathBox->LineEdit(), Qt::Key_Escape);  // the path box shows its folder again
}

// An owner too busy to answer when it took the clipboard is given up on after a while, and asked
// again, in the background, once the clipboard is asked about: a later menu finds its files.
TEST_F(ForeignClipboard, AnOwnerThatAnswersLateIsAskedAgain) {
    Take({});
    ASSERT_TRUE(WaitUntil([&] { return owner.Requests() > 0; }));
    owner.SetFormats({{"text/uri-list", Uri(source / "pasted.txt")}});
    EXPECT_TRUE(WaitUntil([] { return !ClipboardFilesNow().paths.empty(); }, 30000));
    EXPECT_TRUE(PasteEnabledAfterRightClick(false));
    EXPECT_EQ(owner.RequestsFrom(WindowConnection()), 0);
}

// The forms other file managers copy and cut in; a list too large for one answer comes in parts.
TEST_F(ForeignClipboard, FilesCopiedOrCutByAnotherProgramArePasted) {
    struct Case {
        const char* name;
        std::string format;
        QByteArray before, after;  // around the file's URI
        bool cut;
        std::size_t largestPart;
    };
    const Case cases[] = {
        {"GNOME copy", "x-special/gnome-copied-files", "copy\n", "", false, 1u << 20},
        {"GNOME cut", "x-special/gnome-copied-files", "cut\n", "", true, 1u << 20},
        {"a URI list", "text/uri-list", "", "\r\n", false, 1u << 20},
        {"a URI list in parts", "text/uri-list", QByteArray(300000, '#') + "\r\n", "\r\n", false, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder into;
        WriteTextFile(source / "pasted.txt", c.name);
        owner.SetLargestPart(c.largestPart);
        Take({{c.format, c.before + Uri(source / "pasted.txt") + c.after}});
        ASSERT_TRUE(WaitUntil([] { return !ClipboardFilesNow().paths.empty(); }));
        EXPECT_EQ(ClipboardFilesNow().paths, std::vector<std::string>{source / "pasted.txt"});
        EXPECT_EQ(ClipboardFilesNow().cut, c.cut);
        pane->FileActions().PasteInto(into.Path());
        ASSERT_TRUE(WaitUntil([&] { return Exists(into / "pasted.txt") && PasteEnded(); }));
        EXPECT_EQ(ReadTextFile(into / "pasted.txt"), c.name);
        EXPECT_EQ(Exists(source / "pasted.txt"), !c.cut);
    }
    EXPECT_EQ(owner.RequestsFrom(WindowConnection()), 0);
}

}  // namespace
