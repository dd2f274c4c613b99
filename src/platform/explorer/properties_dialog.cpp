/*
 * Builds a window describing one item: a header with its icon and shown name, then a form of
 * caption and value rows. Desktop and Computer items get a summary of type and item count, read at
 * once. Any other item is described from a statx of its file-system path, following a link to its
 * target when that exists. For a folder, or a link to one, a SizeCountJob fills the Size row with
 * running totals and is cancelled when the dialog closes. Rows are kept by caption in rows_, which
 * is how SetRow and ValueText reach them.
 */
#include "platform/explorer/properties_dialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QStorageInfo>
#include <QVBoxLayout>
#include <atomic>
#include <climits>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/explorer/item_icons.h"
#include "platform/explorer/pane_columns.h"
#include "platform/shell/folder_reader.h"
#include "platform/shell/size_count.h"
#include "platform/text/shown_text.h"

namespace {

constexpr int kIconSize = 48;
constexpr int kMinimumWidth = 400;

// Names, link targets and account names are shown with their control characters and direction
// marks written out; the rows are worked out from the real path.
QString Shown(const std::string& bytes) { return ShownBytes(bytes); }

// The number gets the locale's digit grouping, and the singular is used only for exactly 1, so 0
// gives "0 bytes" and 1234 gives "1,234 files".
QString CountText(std::int64_t count, const char* one, const char* many) {
    return QLocale().toString(static_cast<qlonglong>(count)) + QLatin1Char(' ') +
           QLatin1String(count == 1 ? one : many);
}

// "1.2 MB (1,234,567 bytes)"; small sizes need no second form.
QString SizeText(std::int64_t bytes) {
    const QString exact = CountText(bytes, "byte", "bytes");
    // Larger sizes use 1024-based units with one decimal: 1,234,567 bytes is about 1.18 MiB, shown
    // as "1.2 MB (1,234,567 bytes)".
    if (bytes < 1024) return exact;
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat) + QStringLiteral(" (") + exact +
           QLatin1Char(')');
}

QString TotalsText(const SizeTotals& totals) {
    QString text = SizeText(totals.bytes) + QStringLiteral(", ") + CountText(totals.files, "file", "files") +
                   QStringLiteral(", ") + CountText(totals.folders, "folder", "folders");
    // The unreadable-folder note appears only when some folder failed, so a full read keeps the
    // shorter text.
    if (totals.unreadableFolders > 0) {
        text += QStringLiteral(" (") + CountText(totals.unreadableFolders, "folder", "folders") +
                QStringLiteral(" could not be read)");
    }
    return text;
}

QString DateText(const struct statx_timestamp& time) {
    // Nanoseconds are cut down to whole milliseconds: tv_sec 10 and tv_nsec 999,999,999 give
    // 10,999 ms.
    const qint64 ms = static_cast<qint64>(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::LongFormat);
}

QString OwnerName(uid_t uid) {
    // When the reentrant lookup returns an error or finds no entry, the numeric id is shown
    // instead of a name.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return Shown(found->pw_name);
    }
    return QString::number(uid);
}

QString GroupName(gid_t gid) {
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return Shown(found->gr_name);
    }
    return QString::number(gid);
}

// "rwxr-xr-x (0755)"; set-id and sticky bits shown as ls shows them.
QString PermissionsText(std::uint32_t mode) {
    // Positions 2, 5 and 8 of the nine letters are the execute places of owner, group and others.
    std::string letters = PermissionText(mode);
    // A set bit shows lowercase over an existing 'x' and uppercase otherwise: mode 04755 turns
    // "rwxr-xr-x" into "rwsr-xr-x".
    const auto mark = [&letters](std::size_t at, bool on, char withExecute, char without) {
        if (on) letters[at] = letters[at] == 'x' ? withExecute : without;
    };
    mark(2, (mode & S_ISUID) != 0, 's', 'S');
    mark(5, (mode & S_ISGID) != 0, 's', 'S');
    mark(8, (mode & S_ISVTX) != 0, 't', 'T');
    // Masking with 07777 keeps the set-id, sticky and permission bits, printed as four octal
    // digits: 0644 gives "(0644)".
    return QString::fromLatin1(letters.c_str()) +
           QStringLiteral(" (%1)").arg(mode & 07777, 4, 8, QLatin1Char('0'));
}

std::optional<struct statx> StatOf(const std::string& path, bool followLink) {
    struct statx info {};
    // Without following, a link is examined itself; with following, a dangling link fails and
    // gives nullopt.
    const int flags = followLink ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return std::nullopt;
    return info;
}

std::string LinkTarget(const std::string& path) {
    std::vector<char> buffer(PATH_MAX);
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    // readlink writes no terminator, so the returned length bounds the string; failure gives an
    // empty target.
    if (length < 0) return {};
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string ResolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    // A path that cannot be resolved is used as given.
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // No slash, or only the leading one, means the root: "/usr" gives "/", "/usr/bin/ls" gives
    // "/usr/bin".
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

QString SpecialFileType(std::uint32_t mode) {
    if (S_ISFIFO(mode)) return QStringLiteral("Named pipe");
    if (S_ISSOCK(mode)) return QStringLiteral("Socket");
    if (S_ISCHR(mode)) return QStringLiteral("Character device");
    if (S_ISBLK(mode)) return QStringLiteral("Block device");
    return QStringLiteral("File");
}

// The type by name and content; only regular files are opened, so a pipe never blocks the window.
QString ContentType(const std::string& path, std::uint32_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("Folder");
    if (!S_ISREG(mode)) return SpecialFileType(mode);
    // Built once and shared by every later call.
    static const QMimeDatabase database;
    const QString comment = database.mimeTypeForFile(QFile::decodeName(path.c_str())).comment();
    return comment.isEmpty() ? QStringLiteral("File") : comment;
}

QString FreeSpaceText(const std::string& folder) {
    const QStorageInfo volume(QFile::decodeName(folder.c_str()));
    // An empty result tells the caller to leave out the Free space row.
    if (!volume.isValid() || !volume.isReady()) return {};
    const QLocale locale;
    return locale.formattedDataSize(volume.bytesAvailable(), 1, QLocale::DataSizeTraditionalFormat) +
           QStringLiteral(" free of ") +
           locale.formattedDataSize(volume.bytesTotal(), 1, QLocale::DataSizeTraditionalFormat);
}

std::int64_t ItemCount(const TNamespace& folder) {
    std::atomic<std::int64_t> count{0};
    // The cancel flag is never set, so the listing runs to its end, hidden items included, before
    // the count is returned.
    const std::atomic<bool> never{false};
    ReadListing(folder, ListingFilter{.hidden = true}, never,
                [&count](std::vector<TNamespace>&& batch) { count += static_cast<std::int64_t>(batch.size()); });
    return count.load();
}

}  // namespace

TPropertiesDialog::TPropertiesDialog(const TNamespace& item, QWidget* parent) : QDialog(parent) {
    // The dialog frees itself on close, so the pointer ShowPropertiesDialog returns is good only
    // while it is open.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Shown(item.DisplayName()) + QStringLiteral(" Properties"));
    setMinimumWidth(kMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    layout->addLayout(header);
    form_ = new QFormLayout;
    form_->setLabelAlignment(Qt::AlignRight);
    layout->addLayout(form_);
    layout->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close goes through reject and so through done, which stops any count still running.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    auto* icon = new QLabel(this);
    ItemIcons icons;
    icon->setPixmap(icons.IconFor(item).pixmap(kIconSize, kIconSize));
    header->addWidget(icon);
    auto* name = new QLabel(Shown(item.DisplayName()), this);
    name->setTextFormat(Qt::PlainText);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    header->addWidget(name, 1);
    // Name lives in the header rather than the form, yet is kept in rows_ so ValueText can read
    // it.
    rows_[QStringLiteral("Name")] = name;

    // These two have no single file-system path to examine.
    if (item.Kind() == ItemKind::Desktop || item.Kind() == ItemKind::Computer) {
        ShowSummary(item);
    } else {
        ShowFileSystemItem(item);
    }
}

TPropertiesDialog::~TPropertiesDialog() = default;

QString TPropertiesDialog::ValueText(const QString& caption) const {
    const auto row = rows_.find(caption);
    // An unknown caption gives an empty string.
    return row == rows_.end() ? QString() : row->second->text();
}

void TPropertiesDialog::done(int result) {
    // The job's callbacks capture this, so the job is stopped before the dialog closes and deletes
    // itself.
    if (job_) job_->Cancel();
    QDialog::done(result);
}

void TPropertiesDialog::AddRow(const QString& caption, const QString& text) {
    // Names are shown as written: a file called "<b>x" must not turn into markup.
    auto* value = new QLabel(text, this);
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setWordWrap(true);
    auto* label = new QLabel(caption + QLatin1Char(':'), this);
    label->setTextFormat(Qt::PlainText);
    form_->addRow(label, value);
    // Adding a caption twice replaces the map entry; the earlier label stays in the form.
    rows_[caption] = value;
}

void TPropertiesDialog::SetRow(const QString& caption, const QString& text) {
    const auto row = rows_.find(caption);
    // A caption never added is ignored.
    if (row != rows_.end()) row->second->setText(text);
}

void TPropertiesDialog::ShowSummary(const TNamespace& item) {
    AddRow(QStringLiteral("Type"), QString::fromStdString(TypeName(item)));
    AddRow(QStringLiteral("Contains"), CountText(ItemCount(item), "item", "items"));
}

void TPropertiesDialog::ShowFileSystemItem(const TNamespace& item) {
    const std::string path = item.FileSystemFolder();
    // The link itself is examined first, so that a link is known as one.
    const std::optional<struct statx> own = StatOf(path, false);
    if (!own) {
        AddRow(QStringLiteral("Location"), Shown(FolderOf(path)));
        AddRow(QStringLiteral("Type"), QStringLiteral("Item no longer exists"));
        return;
    }
    const bool isLink = S_ISLNK(own->stx_mode);
    // A link is described by what it points to, when that exists.
    const std::optional<struct statx> target = isLink ? StatOf(path, true) : own;
    const struct statx& shown = target ? *target : *own;
    const bool isVolume = item.Kind() == ItemKind::Volume;

    QString type;
    if (isLink) {
        // A dangling link reads e.g. "Link to ../x (missing)".
        type = QStringLiteral("Link to ") + Shown(LinkTarget(path));
        if (!target) type += QStringLiteral(" (missing)");
    } else {
        type = isVolume ? QString::fromStdString(TypeName(item)) : ContentType(path, own->stx_mode);
    }
    AddRow(QStringLiteral("Type"), type);
    // Volumes and the root folder are placed under My Computer; anything else shows its parent
    // folder.
    AddRow(QStringLiteral("Location"), isVolume || path == "/" ? QStringLiteral("My Computer") : Shown(FolderOf(path)));

    // Only an existing non-folder gets its size here; a folder's row is filled by the count, and a
    // dangling link's stays empty.
    const bool countContents = target && S_ISDIR(shown.stx_mode);
    const bool sizeKnown = target && !countContents;
    AddRow(QStringLiteral("Size"), sizeKnown ? SizeText(static_cast<std::int64_t>(shown.stx_size)) : QString());
    AddRow(QStringLiteral("Modified"), DateText(shown.stx_mtime));
    AddRow(QStringLiteral("Accessed"), DateText(shown.stx_atime));
    AddRow(QStringLiteral("Status changed"), DateText(shown.stx_ctime));
    // Some file systems claim a birth time but give the epoch: no date is better than a wrong one.
    if ((shown.stx_mask & STATX_BTIME) && shown.stx_btime.tv_sec != 0) {
        AddRow(QStringLiteral("Created"), DateText(shown.stx_btime));
    }
    AddRow(QStringLiteral("Owner"), OwnerName(shown.stx_uid));
    AddRow(QStringLiteral("Group"), GroupName(shown.stx_gid));
    AddRow(QStringLiteral("Permissions"), PermissionsText(shown.stx_mode));
    // A folder reports the space of its own volume, which may be a mount point; anything else
    // reports its parent's.
    const QString freeSpace = FreeSpaceText(countContents ? path : FolderOf(path));
    if (!freeSpace.isEmpty()) AddRow(QStringLiteral("Free space"), freeSpace);

    // A link to a folder is counted at its resolved path, or at the link's path when that cannot
    // be resolved.
    if (countContents) StartCount(isLink ? ResolvedPath(path) : path);
}

void TPropertiesDialog::StartCount(const std::string& folder) {
    // Stays false until OnFinished delivers the last totals.
    sizeFinal_ = false;
    // Shows "Counting… 0 bytes, 0 files, 0 folders" before the job has reported anything.
    ShowCount(SizeTotals{}, false);
    job_ = std::make_unique<SizeCountJob>(std::vector<std::string>{folder});
    job_->OnProgress = [this](const SizeTotals& totals) { ShowCount(totals, false); };
    job_->OnFinished = [this](const SizeTotals& totals) { ShowCount(totals, true); };
    job_->Start();
}

void TPropertiesDialog::ShowCount(const SizeTotals& totals, bool final) {
    sizeFinal_ = final;
    // A progress report of 2048 bytes, 3 files and 1 folder shows as "Counting… 2.0 KB (2,048
    // bytes), 3 files, 1 folder".
    SetRow(QStringLiteral("Size"), final ? TotalsText(totals) : QStringLiteral("Counting… ") + TotalsText(totals));
}

TPropertiesDialog* ShowPropertiesDialog(const TNamespace& item, QWidget* parent) {
    // Not modal: show returns at once and the caller keeps running.
    auto* dialog = new TPropertiesDialog(item, parent);
    dialog->show();
    return dialog;
}
