#pragma once

// The path box: shows the folder of the pane it is linked to and steers that pane, by typing a
// path (with completion of folder names) or by picking a folder from a drop-down tree of the
// namespace. Without a pane it is a folder picker of its own (the preferences' new-tab folder).

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/observer_list.h"
#include "platform/shell/shell_item.h"

class FolderBrowser;
class QCompleter;
class QLineEdit;
class QStringListModel;
class QToolButton;
class QTreeView;
class FolderTreePopup;

// Whether two items are the same folder: a volume and the file-system folder at its mount point
// are; the desktop root and the plain folder it reads are not.
bool SameFolder(const TNamespace& a, const TNamespace& b);

class TVirtualExplorerCombobox : public QWidget {
    Q_OBJECT

public:
    using TPathChangeEvent = std::function<void(TVirtualExplorerCombobox* sender, const TNamespace& folder)>;
    using TInvalidEntryEvent = std::function<void(TVirtualExplorerCombobox* sender, const std::string& text)>;

    explicit TVirtualExplorerCombobox(QWidget* parent = nullptr);
    ~TVirtualExplorerCombobox() override;

    int Tag = 0;

    // Each time the box gets another folder: the linked pane showed one, or the box itself was
    // sent to one while unlinked. Never for linking.
    TPathChangeEvent OnPathChange;
    // Enter on a typed text that names nothing; the text is as typed (UTF-8).
    TInvalidEntryEvent OnInvalidEntry;

    // Shows the pane's folder without raising OnPathChange, and follows the pane from then on;
    // nullptr unlinks (the box keeps showing the last folder). A pane destroyed while linked
    // unlinks itself.
    FolderBrowser* LinkedPane() const;
    void SetLinkedPane(FolderBrowser* pane);

    // 1 shows the full path (the display name for virtual folders), 0 the display name only.
    int TextType() const { return textType_; }
    void SetTextType(int textType);

    // Off: no typing; the folder is picked from the drop-down tree only.
    bool Editable() const { return editable_; }
    void SetEditable(bool editable);

    // The parsing name of the box's folder; empty before the box has one.
    std::string Path() const;
    // Sends the linked pane (or the box when unlinked) to the folder the text names; a file's
    // own folder for a file. A text that does not parse, or names the folder already shown,
    // changes nothing.
    void SetPath(const std::string& text);

    // The box's folder; null before it has one.
    const TNamespace* SelectedNamespace() const { return folder_ ? &*folder_ : nullptr; }
    std::optional<ItemId> AbsolutePIDL() const;

    // Sends the linked pane (or the box) to the folder as the user's pick would. False when the
    // folder is gone or no longer a folder; true also when it is the folder already shown.
    bool SelectFolder(const TNamespace& folder);

    // Controls of the layer that follow the box (the history) observe its folder changes, told
    // before OnPathChange; `previous` is the folder shown before, null when there was none.
    using PathObserver =
        std::function<void(TVirtualExplorerCombobox& box, const TNamespace* previous, const TNamespace& folder)>;
    int AddPathObserver(PathObserver observer) { return pathObservers_.Add(std::move(observer)); }
    void RemovePathObserver(int id) { pathObservers_.Remove(id); }

    void DropDown();
    void CloseUp();
    bool DroppedDown() const;
    // The drop-down's tree, null before the first drop-down.
    QTreeView* DropDownTree() const;
    QLineEdit* LineEdit() const { return edit_; }
    QCompleter* Completer() const { return completer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPaneFolder(FolderBrowser& pane, const TNamespace& folder);
    void TakeFolder(const TNamespace& folder);
    void Unlink();
    void UpdateText();
    QString DisplayText() const;
    void EnterText();
    void RequestCompletions(const QString& text);
    void ReceiveCompletions(unsigned generation, const QString& parent, QStringList names);

    QLineEdit* edit_ = nullptr;
    QToolButton* button_ = nullptr;
    QCompleter* completer_ = nullptr;
    QStringListModel* completions_ = nullptr;
    QPointer<FolderTreePopup> popup_;
    QSize popupSize_;

    std::optional<TNamespace> folder_;
    int textType_ = 1;
    bool editable_ = true;

    FolderBrowser* pane_ = nullptr;
    int paneObserverId_ = 0;
    // Held only by the observer the pane keeps: it expires when the pane goes away with it.
    std::weak_ptr<void> paneToken_;

    TObserverList<TVirtualExplorerCombobox&, const TNamespace*, const TNamespace&> pathObservers_;

    QString completionKey_;  // the folder (and whether hidden names) the completions list
    unsigned completionGeneration_ = 0;
    std::shared_ptr<std::atomic<bool>> completionCancel_;
    std::shared_ptr<TVirtualExplorerCombobox*> self_;  // results of workers find the box by it
};
