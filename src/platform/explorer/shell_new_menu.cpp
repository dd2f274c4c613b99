/*
 * Builds the items of the "New" menu each time it opens and carries out the one chosen. The owner
 * names the target folder through OnCreateNewFile. The user is then asked for a name (for a link,
 * first for its target), the name is checked against existing entries, the item is made, and its
 * path is handed to OnItemCreated. The two questions go through process-wide function slots shared
 * by every menu; when a slot is set it replaces the Qt dialog. A new folder skips the name
 * question, since MakeNewFolder picks its path and returns it.
 */
#include "platform/explorer/shell_new_menu.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <sys/stat.h>

#include "platform/explorer/item_icons.h"
#include "platform/framework/application.h"
#include "platform/framework/message_box.h"
#include "platform/shell/new_items.h"
#include "platform/shell/volumes.h"
#include "platform/text/format.h"
#include "platform/text/shown_text.h"
#include "platform/text/utf8.h"

namespace {

constexpr char kFolderCaption[] = "Folder";
constexpr char kLinkCaption[] = "Link";
constexpr char kEmptyFileCaption[] = "Empty File";
constexpr char kEmptyFileName[] = "New Empty File";

// A function-local static, so the slot exists before its first use; SetNameQuestionSeam writes to
// the same object.
TVirtualShellNewMenu::NameQuestion& NameQuestionSeam() {
    static TVirtualShellNewMenu::NameQuestion question;
    return question;
}

TVirtualShellNewMenu::LinkTargetQuestion& LinkTargetSeam() {
    static TVirtualShellNewMenu::LinkTargetQuestion question;
    return question;
}

// Paths cross into Qt through QFile's file name encoding rather than as UTF-8, the same way Qt
// names files itself.
QString ToQString(const std::string& bytes) { return QFile::decodeName(bytes.c_str()); }
std::string ToBytes(const QString& text) { return QFile::encodeName(text).toStdString(); }

// The frame draws the title, mostly in a bold face, beside its icon and three buttons; a dialog
// sized for its field alone cuts a long template's title short.
int WidthForTitle(const QWidget& dialog) {
    QFont titleFont = dialog.font();
    titleFont.setBold(true);
    // Five title bar heights leave room for the icon, three buttons and the margins. For example,
    // a title 300 px wide with a 24 px bar height wants 420 px, capped at the screen's available
    // width.
    const int frameParts = 5 * dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int wanted = QFontMetrics(titleFont).horizontalAdvance(dialog.windowTitle()) + frameParts;
    const QScreen* screen = dialog.screen();
    return screen != nullptr ? std::min(wanted, screen->availableGeometry().width()) : wanted;
}

std::optional<std::string> AskName(const std::string& title, const std::string& proposed) {
    if (NameQuestionSeam()) return NameQuestionSeam()(title, proposed);
    // The real dialog is only used when no seam is set; it is parented to whatever window is
    // active.
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setLabelText(QStringLiteral("Name:"));
    dialog.setTextValue(ToQString(proposed));
    // The dialog lays itself out when first measured; its layout would then hold the minimum to
    // that of the field and the buttons.
    dialog.minimumSizeHint();
    // Switching the constraint back after the forced layout lets the minimum width set below widen
    // the dialog instead of being reset by the layout.
    if (dialog.layout() != nullptr) dialog.layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    dialog.setMinimumWidth(WidthForTitle(dialog));
    // Cancel gives nothing; an accepted empty text comes back as an empty string, which
    // ChooseNewPath treats like a cancel.
    if (ExecModal(dialog) != QDialog::Accepted) return std::nullopt;
    return ToBytes(dialog.textValue());
}

std::optional<std::string> AskLinkTarget(const std::string& startFolder) {
    if (LinkTargetSeam()) return LinkTargetSeam()(startFolder);
    // DontResolveSymlinks makes a chosen link the target itself rather than whatever it points to.
    const QString chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), QStringLiteral("Link To"),
                                                        ToQString(startFolder), QString(),
                                                        nullptr, QFileDialog::DontResolveSymlinks);
    // An empty result means the file dialog was cancelled.
    if (chosen.isEmpty()) return std::nullopt;
    return ToBytes(chosen);
}

// A path without a slash is its own name; a trailing slash gives an empty name.
std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "Letter.odt" → {"Letter", ".odt"}; a leading dot does not start an extension.
std::pair<std::string, std::string> SplitExtension(const std::string& name) {
    // ".bashrc" has its dot at 0 and stays whole; "a.tar.gz" splits as {"a.tar", ".gz"}.
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

// lstat does not follow links, so a link to a folder is not a real folder here and may be replaced
// like a file.
bool IsRealFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// lstat counts a dangling link as existing, so its name is still treated as taken.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    if (icon.isNull() && QApplication::style() != nullptr) icon = QApplication::style()->standardIcon(fallback);
    return icon;
}

// One ItemIcons is shared by every call; when the template's facts cannot be read, default facts
// still give an icon chosen from the path.
QIcon TemplateIcon(const std::string& path) {
    static ItemIcons icons;
    FileFacts facts;
    if (const auto read = ReadFileFacts(path)) facts = *read;
    return icons.IconFor(TNamespace::File(path, facts));
}

}  // namespace

TVirtualShellNewMenu::TVirtualShellNewMenu(QWidget* parent) : QMenu(parent) {
    setTitle(QStringLiteral("New"));
    // Rebuilt on every opening, so a changed templates folder or toggled NewFolderItem or
    // NewShortcutItem shows the next time; errors stay inside GuardedCall.
    connect(this, &QMenu::aboutToShow, this, [this] { GuardedCall([this] { RebuildItems(); }); });
}

void TVirtualShellNewMenu::SetNameQuestionSeam(NameQuestion question) { NameQuestionSeam() = std::move(question); }
void TVirtualShellNewMenu::SetLinkTargetSeam(LinkTargetQuestion question) { LinkTargetSeam() = std::move(question); }

void TVirtualShellNewMenu::Popup(int screenX, int screenY) { popup(QPoint(screenX, screenY)); }

void TVirtualShellNewMenu::RebuildItems() {
    // Without clearing, each opening would add a second copy of every item.
    clear();
    if (NewFolderItem) {
        addAction(ThemeIcon("folder-new", QStyle::SP_FileDialogNewFolder), QString::fromLatin1(kFolderCaption), this,
                  [this] { RunChoice([this] { CreateFolder(); }); });
    }
    if (NewShortcutItem) {
        addAction(ThemeIcon("insert-link", QStyle::SP_FileLinkIcon), QStringLiteral("Link…"), this,
                  [this] { RunChoice([this] { CreateLink(); }); });
    }
    addSeparator();
    addAction(ThemeIcon("document-new", QStyle::SP_FileIcon), QString::fromLatin1(kEmptyFileCaption), this,
              [this] { RunChoice([this] { CreateFile(kEmptyFileCaption, {}); }); });
    for (const std::string& templatePath : TemplateFiles()) {
        // The caption is the template's name without its last extension: "Letter.odt" shows as
        // "Letter".
        const std::string caption = SplitExtension(NameOf(templatePath)).first;
        QAction* item =
            addAction(TemplateIcon(templatePath), ShownBytes(caption));
        connect(item, &QAction::triggered, this,
                [this, caption, templatePath] { RunChoice([&] { CreateFile(caption, templatePath); }); });
    }
}

void TVirtualShellNewMenu::RunChoice(const std::function<void()>& choice) { GuardedCall(choice); }

std::optional<std::string> TVirtualShellNewMenu::TargetFolder(const std::string& itemName) {
    std::string folder;
    // The handler fills folder through its reference; with no handler, or a folder left empty,
    // nothing is made and nothing is shown.
    if (OnCreateNewFile) OnCreateNewFile(this, itemName, folder);
    if (folder.empty()) return std::nullopt;
    // Only a folder outside the file system gets an error message.
    if (!IsFileSystemPath(folder)) {
        MessageDlg(Format("New items cannot be made in \"%s\".", {utf8::WithControlsEscaped(folder)}), mtError, mbOK);
        return std::nullopt;
    }
    return folder;
}

std::optional<TVirtualShellNewMenu::NewPath> TVirtualShellNewMenu::ChooseNewPath(const std::string& folder,
                                                                                const std::string& title,
                                                                                const std::string& proposed) {
    const std::optional<std::string> answer = AskName(title, proposed);
    // A cancel or an empty name ends without a message.
    if (!answer || answer->empty()) return std::nullopt;
    // ValidateNameText returns an empty string for an acceptable name and the message to show
    // otherwise.
    const std::string problem = ValidateNameText(*answer);
    if (!problem.empty()) {
        MessageDlg(problem, mtError, mbOK);
        return std::nullopt;
    }
    NewPath chosen{PathInFolder(folder, *answer), false};
    if (!Exists(chosen.path)) return chosen;
    const std::string shown = utf8::WithControlsEscaped(*answer);
    // A folder of that name is never replaced, whatever WarnOnOverwrite says.
    if (IsRealFolder(chosen.path)) {
        MessageDlg(Format("A folder named \"%s\" already exists.", {shown}), mtError, mbOK);
        return std::nullopt;
    }
    // With WarnOnOverwrite off, an existing file or link is replaced without asking.
    if (WarnOnOverwrite &&
        MessageDlg(Format("\"%s\" already exists. Replace it?", {shown}), mtConfirmation, mbYes | mbNo) != mrYes) {
        return std::nullopt;
    }
    chosen.replace = true;
    return chosen;
}

void TVirtualShellNewMenu::CreateFolder() {
    const std::optional<std::string> folder = TargetFolder(kFolderCaption);
    if (!folder) return;
    Report(MakeNewFolder(*folder), true);
}

void TVirtualShellNewMenu::CreateLink() {
    const std::optional<std::string> folder = TargetFolder(kLinkCaption);
    if (!folder) return;
    const std::optional<std::string> target = AskLinkTarget(*folder);
    if (!target || target->empty()) return;
    // The proposal comes from the target's name: for "/home/u/notes.txt", base "notes" and ".txt"
    // go to UniqueNewName for this folder.
    const auto [base, extension] = SplitExtension(NameOf(*target));
    const std::optional<NewPath> chosen = ChooseNewPath(*folder, "New Link", UniqueNewName(*folder, base, extension));
    if (!chosen) return;
    MakeLink(*target, chosen->path, chosen->replace);
    Report(chosen->path, false);
}

void TVirtualShellNewMenu::CreateFile(const std::string& itemName, const std::string& templatePath) {
    const std::optional<std::string> folder = TargetFolder(itemName);
    if (!folder) return;
    // An empty file proposes kEmptyFileName with no extension; a template proposes its own base
    // name and extension.
    const auto [base, extension] = templatePath.empty() ? std::pair<std::string, std::string>(kEmptyFileName, "")
                                                        : SplitExtension(NameOf(templatePath));
    const std::string title =
        templatePath.empty() ? std::string(kEmptyFileName) : "New " + utf8::WithControlsEscaped(itemName);
    const std::optional<NewPath> chosen = ChooseNewPath(*folder, title, UniqueNewName(*folder, base, extension));
    if (!chosen) return;
    if (templatePath.empty()) {
        MakeEmptyFile(chosen->path, chosen->replace);
    } else {
        CopyTemplate(templatePath, chosen->path, chosen->replace);
    }
    Report(chosen->path, false);
}

void TVirtualShellNewMenu::Report(const std::string& madePath, bool isFolder) {
    // With no handler set, the new item is not reported anywhere.
    if (OnItemCreated) OnItemCreated(madePath, isFolder);
}
