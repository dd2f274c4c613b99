#pragma once

// The drive bar: one button per special folder (the desktop, My Computer) and per mounted
// volume; a click shows that folder in the pane the bar works for. The buttons follow volumes
// being mounted and unmounted.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/explorer/button_bar.h"
#include "platform/shell/volumes.h"

class FolderBrowser;

using TSpecialDriveFolders = unsigned;
constexpr TSpecialDriveFolders sdfDesktop = 1u << 0;
constexpr TSpecialDriveFolders sdfMyComputer = 1u << 1;
// Mounted network shares (there is no browsing of unmounted ones).
constexpr TSpecialDriveFolders sdfNetwork = 1u << 2;
constexpr TSpecialDriveFolders sdfRemovable = 1u << 3;
constexpr TSpecialDriveFolders sdfReadOnly = 1u << 4;
constexpr TSpecialDriveFolders sdfFixed = 1u << 5;
constexpr TSpecialDriveFolders sdfAll = sdfDesktop | sdfMyComputer | sdfNetwork | sdfRemovable | sdfReadOnly | sdfFixed;

using TButtonCaptionOptions = unsigned;
// A short name on each button beside its image; without it the buttons show images only.
constexpr TButtonCaptionOptions coDriveLetterOnly = 1u << 0;

enum class DriveKind { Fixed, Removable, ReadOnly, Network };

// Where the bar learns about volumes. Tests put their own volumes and device folder in place.
struct DriveSource {
    std::function<std::vector<MountedVolume>()> volumes = UserVolumes;
    // Whether the volume is mounted read-only; by default the mount's own flag.
    std::function<bool(const std::string& mountPoint)> isReadOnly;
    std::string sysBlockFolder = "/sys/block";
};

// Network shares by their file system; then removable devices (the disk's "removable" flag, for
// a partition that of its disk); then read-only mounts; all else is fixed.
DriveKind KindOfVolume(const MountedVolume& volume, bool readOnly, const std::string& sysBlockFolder);

class TVirtualDriveToolbar : public TButtonBar {
public:
    explicit TVirtualDriveToolbar(QWidget* parent = nullptr, DriveSource source = {});
    ~TVirtualDriveToolbar() override;

    // The pane a click browses; nothing happens while there is none.
    FolderBrowser* VirtualExplorerTree = nullptr;
    // After the buttons were made anew (a volume came or went, or the folders to show changed).
    std::function<void()> OnButtonsChanged;

    TSpecialDriveFolders SpecialDriveFolders() const { return specialFolders_; }
    void SetSpecialDriveFolders(TSpecialDriveFolders folders);

    TButtonCaptionOptions ButtonCaptionOptions() const { return captionOptions_; }
    void SetButtonCaptionOptions(TButtonCaptionOptions options);

    // Reads the volumes again and makes the buttons anew.
    void RebuildButtons();

    // The parsing name of the folder a button shows, and its short name.
    std::string ButtonTarget(int index) const;
    std::string ButtonCaption(int index) const;

private:
    struct Drive {
        std::string target;     // parsing name
        std::string shortName;  // caption
        std::string toolTip;
        QString iconName;
        bool isDesktop = false;
    };

    std::vector<Drive> CurrentDrives() const;
    void ShowCaptions();
    void Browse(const Drive& drive);

    DriveSource source_;
    std::vector<Drive> drives_;
    TSpecialDriveFolders specialFolders_ = sdfAll;
    TButtonCaptionOptions captionOptions_ = coDriveLetterOnly;
};
