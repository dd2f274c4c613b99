/*
 * Drives the properties dialog with real files, folders and links in a temporary folder, then
 * reads the text it shows for each caption. Each test opens the dialog through the fixture's Open,
 * which keeps a guarded pointer to it, and reads values with Value. SetUp fixes the default locale
 * so that sizes and digit grouping can be compared as exact strings. TearDown closes the dialog
 * and flushes deferred deletes before it restores the system locale.
 */
#include "platform/explorer/properties_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace {

// Turns a path into a file-kind namespace item. It throws instead of handing back an empty
// optional, so a bad path fails at the call that made it.
TNamespace ItemAt(const std::string& path) {
    const std::optional<TNamespace> item = TNamespace::FromId({ItemKind::File, path});
    if (!item) throw std::runtime_error("no item at " + path);
    return *item;
}

std::string Value(const TPropertiesDialog& dialog, const char* caption) {
    return dialog.ValueText(QString::fromLatin1(caption)).toStdString();
}

class PropertiesDialog : public testing::Test {
protected:
    // US English fixes the grouping and the decimal point. For example, 1234567 bytes reads
    // "1,234,567" and its short form reads "1.2 MB".
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override {
        if (dialog) dialog->close();
        // Closing only queues the dialog's deletion. Flushing DeferredDelete here destroys it
        // before the folder member it shows is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QLocale::setDefault(QLocale::system());
    }

    TPropertiesDialog& Open(const TNamespace& item) {
        dialog = ShowPropertiesDialog(item, nullptr);
        return *dialog;
    }

    TempFolder folder;
    // QPointer turns null once the dialog is deleted, so TearDown and the closing test can tell
    // whether it still exists.
    QPointer<TPropertiesDialog> dialog;
};

TEST_F(PropertiesDialog, FileShowsExactSizeTypeLocationAndPermissions) {
    const std::string path = folder / "report.txt";
    WriteTextFile(path, std::string(1234567, 'r'));
    ::chmod(path.c_str(), 0640);
    const TPropertiesDialog& shown = Open(ItemAt(path));
    EXPECT_EQ(shown.windowTitle().toStdString(), "report.txt Properties");
    EXPECT_EQ(Value(shown, "Name"), "report.txt");
    EXPECT_EQ(Value(shown, "Type"), "plain text document");
    EXPECT_EQ(Value(shown, "Location"), folder.Path());
    // The short form has one decimal place and is followed by the exact count with grouping.
    EXPECT_EQ(Value(shown, "Size"), "1.2 MB (1,234,567 bytes)");
    EXPECT_EQ(Value(shown, "Permissions"), "rw-r----- (0640)");
    EXPECT_TRUE(shown.SizeFinal());
    // These values change from run to run, so the test only checks that each one is filled in.
    for (const char* caption : {"Modified", "Accessed", "Status changed", "Owner", "Group", "Free space"}) {
        EXPECT_FALSE(Value(shown, caption).empty()) << caption;
    }
}

TEST_F(PropertiesDialog, FolderSizeIsCountedWhileTheWindowIsOpen) {
    const std::string root = folder / "tree";
    MakeFolders(root + "/sub/deeper");
    WriteTextFile(root + "/a.txt", std::string(2000, 'a'));
    WriteTextFile(root + "/sub/b.txt", std::string(48, 'b'));
    ::symlink("/usr", (root + "/link").c_str());
    ::chmod(root.c_str(), 02775);
    const TPropertiesDialog& shown = Open(ItemAt(root));
    EXPECT_EQ(Value(shown, "Type"), "Folder");
    // The folder size is counted while the window is open, so the test waits for SizeFinal. The
    // expected figures are 2000 + 48 = 2,048 bytes. The link counts as a third file but adds no
    // bytes, and /usr is not walked. The folders sub and sub/deeper make the 2 folders.
    ASSERT_TRUE(WaitUntil([&] { return shown.SizeFinal(); }));
    EXPECT_EQ(Value(shown, "Size"), "2.0 kB (2,048 bytes), 3 files, 2 folders");
    // 02775 carries the setgid bit. It shows as "s" in the group execute place and in the
    // four-digit octal.
    EXPECT_EQ(Value(shown, "Permissions"), "rwxrwsr-x (2775)");
}

TEST_F(PropertiesDialog, LinkNamesItsTargetAndShowsWhatItPointsTo) {
    const std::string target = folder / "target.bin";
    WriteTextFile(target, std::string(100, 't'));
    const std::string link = folder / "shortcut";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const TPropertiesDialog& shown = Open(ItemAt(link));
    EXPECT_EQ(Value(shown, "Type"), "Link to " + target);
    EXPECT_EQ(Value(shown, "Size"), "100 bytes");

    const std::string broken = folder / "broken";
    ASSERT_EQ(::symlink("/nonexistent/x", broken.c_str()), 0);
    // The first dialog is closed before the second one opens, and Open then points the guard at
    // the new dialog.
    dialog->close();
    const TPropertiesDialog& brokenShown = Open(ItemAt(broken));
    EXPECT_EQ(Value(brokenShown, "Type"), "Link to /nonexistent/x (missing)");
}

TEST_F(PropertiesDialog, NamesAreShownAsWrittenNeverAsMarkup) {
    // The name mixes tags with an ampersand. Any label that rendered rich text would show it
    // changed, so every non-empty label must use plain text.
    const std::string path = folder / "<b>bold<i> & <img src=x>";
    WriteTextFile(path, "");
    const TPropertiesDialog& shown = Open(ItemAt(path));
    EXPECT_EQ(Value(shown, "Name"), "<b>bold<i> & <img src=x>");
    for (const QLabel* label : shown.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
}

TEST_F(PropertiesDialog, VirtualFolderGetsASummary) {
    const TPropertiesDialog& shown = Open(TNamespace::Computer());
    EXPECT_EQ(shown.windowTitle().toStdString(), "My Computer Properties");
    EXPECT_EQ(Value(shown, "Type"), "System Folder");
    EXPECT_NE(Value(shown, "Contains").find("item"), std::string::npos);
    // A virtual folder has no file mode, so its Permissions value reads as empty.
    EXPECT_EQ(Value(shown, "Permissions"), "");
}

TEST_F(PropertiesDialog, ClosingDuringTheCountEndsTheWindow) {
    const std::string root = folder / "many";
    // Builds 30 folders with 30 one-byte files each, 930 entries for the background count. The
    // dialog is closed straight after opening and must be gone once deferred deletes are flushed.
    for (int i = 0; i < 30; ++i) {
        MakeFolders(root + "/f" + std::to_string(i));
        for (int j = 0; j < 30; ++j) WriteTextFile(root + "/f" + std::to_string(i) + "/" + std::to_string(j), "x");
    }
    Open(ItemAt(root));
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

}  // namespace
