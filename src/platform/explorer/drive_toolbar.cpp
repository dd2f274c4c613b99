/*
 * Turns the special-folder flags and the volumes the DriveSource reports into buttons of the
 * TButtonBar base. Each volume is classified as network, removable, read-only or fixed, kept only
 * when its kind's flag is set, and given a label, tool tip and icon. RebuildButtons runs at
 * construction, on each mount change and when the flags change; it replaces drives_ and the
 * buttons together, so button i stands for drives_[i]. Caption options only reset texts and button
 * sizes, and a click browses VirtualExplorerTree.
 */
#include "platform/explorer/drive_toolbar.h"

#include <QApplication>
#include <QFile>
#include <QStorageInfo>
#include <QStyle>
#include <QToolButton>
#include <filesystem>
#include <sys/statvfs.h>

#include "platform/explorer/folder_browser.h"
#include "platform/framework/application.h"
#include "platform/framework/data_file_reader.h"
#include "platform/shell/mount_watcher.h"
#include "platform/shell/shell_item.h"
#include "platform/text/format.h"
#include "platform/text/shown_text.h"

namespace {

bool MountedReadOnly(const std::string& mountPoint) {
    struct statvfs info {};
    // A mount point that statvfs cannot read counts as writable.
    return ::statvfs(mountPoint.c_str(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

// The kernel's name of the device ("sdb1"), through links such as /dev/disk/by-label/….
std::string DeviceName(const std::string& source) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(source, error);
    // When the source cannot be resolved its own last component is used, so a by-label link that
    // cannot be followed gives the label part.
    return (error ? std::filesystem::path(source) : resolved).filename().string();
}

// A whole disk has a folder of its own in the block folder; a partition is a folder inside its disk's.
bool DiskIsRemovable(const std::string& device, const std::string& sysBlockFolder) {
    namespace fs = std::filesystem;
    if (device.empty()) return false;
    std::string disk;
    std::error_code error;
    // A whole disk has the removable file directly; a partition such as sdb1 is found as
    // /sys/block/sdb/sdb1 by the loop below, which gives disk sdb.
    if (fs::exists(fs::path(sysBlockFolder) / device / "removable", error)) {
        disk = device;
    } else {
        for (fs::directory_iterator it(sysBlockFolder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
            if (fs::exists(it->path() / device, error)) {
                disk = it->path().filename().string();
                break;
            }
        }
    }
    if (disk.empty()) return false;
    // An unreadable flag file reads as empty and so as not removable; only a leading 1 counts.
    const std::string flag = ReadWholeFile(sysBlockFolder + "/" + disk + "/removable").value_or("");
    return flag.starts_with('1');
}

bool IsOptical(const MountedVolume& volume) {
    // Optical by its file system or by a device name starting with sr, whatever the kind.
    return volume.fileSystem == "iso9660" || volume.fileSystem == "udf" || DeviceName(volume.source).starts_with("sr");
}

QString IconNameOf(DriveKind kind, const MountedVolume& volume) {
    switch (kind) {
        case DriveKind::Network: return QStringLiteral("network-workgroup");
        case DriveKind::Removable:
            return IsOptical(volume) ? QStringLiteral("drive-optical") : QStringLiteral("drive-removable-media");
        case DriveKind::ReadOnly:
            return IsOptical(volume) ? QStringLiteral("drive-optical") : QStringLiteral("drive-harddisk");
        case DriveKind::Fixed: break;
    }
    return QStringLiteral("drive-harddisk");
}

// For icon themes without the name; any name not listed falls back to the hard disk image.
QStyle::StandardPixmap StandardPixmapOf(const QString& iconName) {
    if (iconName == QLatin1String("user-desktop")) return QStyle::SP_DesktopIcon;
    if (iconName == QLatin1String("computer")) return QStyle::SP_ComputerIcon;
    if (iconName == QLatin1String("network-workgroup")) return QStyle::SP_DriveNetIcon;
    if (iconName == QLatin1String("drive-optical")) return QStyle::SP_DriveCDIcon;
    if (iconName == QLatin1String("drive-removable-media")) return QStyle::SP_DriveFDIcon;
    return QStyle::SP_DriveHDIcon;
}

QIcon DriveIcon(const QString& iconName) {
    QIcon icon = QIcon::fromTheme(iconName);
    if (icon.isNull() && QApplication::style() != nullptr) icon = QApplication::style()->standardIcon(StandardPixmapOf(iconName));
    return icon;
}

// Maps a kind to its bit in the special-folder flags, so CurrentDrives can drop kinds the bar is
// not set to show.
TSpecialDriveFolders FlagOf(DriveKind kind) {
    switch (kind) {
        case DriveKind::Network: return sdfNetwork;
        case DriveKind::Removable: return sdfRemovable;
        case DriveKind::ReadOnly: return sdfReadOnly;
        case DriveKind::Fixed: break;
    }
    return sdfFixed;
}

// The label only when the mount point really is the root of a volume the system knows.
std::string VolumeLabel(const std::string& mountPoint) {
    const QStorageInfo volume(QFile::decodeName(QByteArray::fromStdString(mountPoint)));
    // A path that QStorageInfo resolves to a different root, such as a folder inside another
    // volume, gives no label, and the short name is used instead.
    if (!volume.isValid() || QFile::encodeName(volume.rootPath()).toStdString() != mountPoint) return {};
    return volume.name().toStdString();
}

std::string ShortNameOf(const std::string& mountPoint) {
    std::string path = mountPoint;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path == "/") return path;
    // The last path component once trailing slashes are dropped: /media/usb/ gives usb, while /
    // and // give /.
    return path.substr(path.find_last_of('/') + 1);
}

// A mount point's name must not turn the caption around nor break it over two lines.
QString Displayed(const std::string& text) { return ShownBytes(text); }

}  // namespace

DriveKind KindOfVolume(const MountedVolume& volume, bool readOnly, const std::string& sysBlockFolder) {
    // Checked in order, first match wins: a user volume not backed by a /dev/ device is network
    // even if read-only; a device is then checked for its disk's removable flag; read-only only
    // decides between the two remaining kinds.
    if (IsUserVolume(volume) && !volume.source.starts_with("/dev/")) return DriveKind::Network;
    if (volume.source.starts_with("/dev/") && DiskIsRemovable(DeviceName(volume.source), sysBlockFolder)) {
        return DriveKind::Removable;
    }
    return readOnly ? DriveKind::ReadOnly : DriveKind::Fixed;
}

TVirtualDriveToolbar::TVirtualDriveToolbar(QWidget* parent, DriveSource source)
    : TButtonBar(parent), source_(std::move(source)) {
    // Empty functions in the given source are replaced, so tests may set only the parts they need.
    if (!source_.volumes) source_.volumes = UserVolumes;
    if (!source_.isReadOnly) source_.isReadOnly = MountedReadOnly;
    // Every mount change rebuilds the whole list, through GuardedCall.
    connect(&GlobalMountWatcher(), &TMountWatcher::MountsChanged, this,
            [this] { GuardedCall([this] { RebuildButtons(); }); });
    RebuildButtons();
}

TVirtualDriveToolbar::~TVirtualDriveToolbar() = default;

void TVirtualDriveToolbar::SetSpecialDriveFolders(TSpecialDriveFolders folders) {
    // Same flags: no rebuild and no OnButtonsChanged.
    if (folders == specialFolders_) return;
    specialFolders_ = folders;
    RebuildButtons();
}

void TVirtualDriveToolbar::SetButtonCaptionOptions(TButtonCaptionOptions options) {
    if (options == captionOptions_) return;
    captionOptions_ = options;
    // Volumes are not read again; only texts and button widths change.
    ShowCaptions();
}

std::string TVirtualDriveToolbar::ButtonTarget(int index) const {
    // Bounded by ButtonCount, which matches drives_.size() after each rebuild.
    return index >= 0 && index < ButtonCount() ? drives_[static_cast<std::size_t>(index)].target : std::string();
}

std::string TVirtualDriveToolbar::ButtonCaption(int index) const {
    const QToolButton* button = Button(index);
    return button ? button->text().toStdString() : std::string();
}

std::vector<TVirtualDriveToolbar::Drive> TVirtualDriveToolbar::CurrentDrives() const {
    std::vector<Drive> drives;
    // The desktop and My Computer come before all volumes; only the desktop entry is marked
    // isDesktop.
    if (specialFolders_ & sdfDesktop) {
        drives.push_back({TNamespace::Desktop().ParsingName(), "Desktop", "Desktop", QStringLiteral("user-desktop"), true});
    }
    if (specialFolders_ & sdfMyComputer) {
        drives.push_back({std::string(kComputerParsingName), "Computer", "My Computer", QStringLiteral("computer"), false});
    }
    for (const MountedVolume& volume : source_.volumes()) {
        const DriveKind kind = KindOfVolume(volume, source_.isReadOnly(volume.mountPoint), source_.sysBlockFolder);
        if ((specialFolders_ & FlagOf(kind)) == 0) continue;
        const std::string label = VolumeLabel(volume.mountPoint);
        Drive drive;
        drive.target = volume.mountPoint;
        drive.shortName = label.empty() ? ShortNameOf(volume.mountPoint) : label;
        // The tool tip shows the mount point alone when the short name already is it, as for an
        // unlabelled /; otherwise it reads like usb (/media/usb).
        drive.toolTip = drive.shortName == volume.mountPoint
                            ? volume.mountPoint
                            : Format("%s (%s)", {drive.shortName, volume.mountPoint});
        drive.iconName = IconNameOf(kind, volume);
        drives.push_back(std::move(drive));
    }
    return drives;
}

void TVirtualDriveToolbar::RebuildButtons() {
    // Old buttons go first; they are only deleted later, so a rebuild started from one of their
    // own clicks does not delete the button whose handler is running.
    RemoveButtons();
    drives_ = CurrentDrives();
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        QToolButton* button = NewButton();
        button->setIcon(DriveIcon(drives_[i].iconName));
        button->setToolTip(Displayed(drives_[i].toolTip));
        // The index, not a reference into drives_, is captured and checked on each click, since
        // every rebuild replaces drives_.
        QObject::connect(button, &QToolButton::clicked, this, [this, i] {
            GuardedCall([&] {
                if (i < drives_.size()) Browse(drives_[i]);
            });
        });
    }
    // ShowCaptions also sizes and places the new buttons, so OnButtonsChanged sees their final
    // geometry.
    ShowCaptions();
    if (OnButtonsChanged) GuardedCall([this] { OnButtonsChanged(); });
}

void TVirtualDriveToolbar::ShowCaptions() {
    // Without captions the text is cleared, so FitButtonsToContent makes each button 22 wide.
    const bool withCaptions = (captionOptions_ & coDriveLetterOnly) != 0;
    for (int i = 0; i < ButtonCount(); ++i) {
        QToolButton* button = Button(i);
        button->setText(withCaptions ? Displayed(drives_[static_cast<std::size_t>(i)].shortName) : QString());
        button->setToolButtonStyle(withCaptions ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
    FitButtonsToContent();
}

void TVirtualDriveToolbar::Browse(const Drive& drive) {
    if (VirtualExplorerTree == nullptr) return;
    // The desktop's parsing name is its folder on disk; the namespace root is reached only so.
    if (drive.isDesktop) {
        VirtualExplorerTree->BrowseTo(TNamespace::Desktop());
    } else {
        // Every other drive, My Computer included, is browsed by its target string.
        VirtualExplorerTree->BrowseToPath(drive.target);
    }
}
