#pragma once

// The "New" menu of a folder: a new folder, a link, an empty file and one item per file of the
// user's templates folder. The program says where the new item goes before anything is made;
// a name that is taken is replaced only after the user agreed (when asked to ask).

#include <QMenu>
#include <functional>
#include <optional>
#include <string>

class TVirtualShellNewMenu : public QMenu {
public:
    using TCreateNewFileEvent =
        std::function<void(TVirtualShellNewMenu* sender, const std::string& itemName, std::string& targetPath)>;
    using TItemCreatedEvent = std::function<void(const std::string& madePath, bool isFolder)>;
    // Asks for a name; nothing when the user cancels.
    using NameQuestion =
        std::function<std::optional<std::string>(const std::string& title, const std::string& proposed)>;
    // Asks which item a new link points to, starting in the given folder; nothing when cancelled.
    using LinkTargetQuestion = std::function<std::optional<std::string>(const std::string& startFolder)>;

    explicit TVirtualShellNewMenu(QWidget* parent = nullptr);

    bool NewFolderItem = true;
    bool NewShortcutItem = true;
    bool WarnOnOverwrite = true;

    // Asked before an item is made, with the caption of the item chosen; sets the folder to make
    // it in. A folder that is not on the file system makes nothing.
    TCreateNewFileEvent OnCreateNewFile;
    TItemCreatedEvent OnItemCreated;

    void Popup(int screenX, int screenY);
    // Fills the menu from the present settings and templates; done whenever the menu opens.
    void RebuildItems();

    // Tests answer the questions instead of a person; an empty function brings the dialogs back.
    static void SetNameQuestionSeam(NameQuestion question);
    static void SetLinkTargetSeam(LinkTargetQuestion question);

private:
    struct NewPath {
        std::string path;
        bool replace = false;
    };

    void CreateFolder();
    void CreateLink();
    // An empty template path makes an empty file.
    void CreateFile(const std::string& itemName, const std::string& templatePath);

    std::optional<std::string> TargetFolder(const std::string& itemName);
    std::optional<NewPath> ChooseNewPath(const std::string& folder, const std::string& title,
                                         const std::string& proposed);
    void Report(const std::string& madePath, bool isFolder);
    void RunChoice(const std::function<void()>& choice);
};
