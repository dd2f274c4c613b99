#include "platform/explorer/path_box.h"

#include <QAbstractItemModel>
#include <QCompleter>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QScreen>
#include <QSizeGrip>
#include <QStringListModel>
#include <QThreadPool>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>

#include "platform/explorer/folder_browser.h"
#include "platform/explorer/item_icons.h"
#include "platform/framework/application.h"
#include "platform/shell/folder_reader.h"
#include "platform/text/shown_text.h"
#include "platform/text/shown_text_typed.h"
#include "platform/text/utf8.h"

namespace {

bool IsUnder(const std::string& path, const std::string& folder) {
    if (folder == "/") return path.starts_with('/');
    return path == folder || (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

bool IsFileSystemKind(ItemKind kind) { return kind == ItemKind::File || kind == ItemKind::Volume; }

// The folder as it is on disk now, or nothing when it is gone or is no folder any more.
std::optional<TNamespace> FolderAsItIsNow(const TNamespace& folder) {
    switch (folder.Kind()) {
        case ItemKind::Desktop: return TNamespace::Desktop();
        case ItemKind::Computer: return TNamespace::Computer();
        case ItemKind::Volume: {
            const std::optional<FileFacts> facts = ReadFileFacts(folder.FileSystemFolder());
            if (facts && facts->isFolder) return folder;
            return std::nullopt;
        }
        case ItemKind::File: break;
    }
    std::optional<TNamespace> now = TNamespace::FromId(folder.AbsolutePIDL());
    if (now && !now->IsFolder()) return std::nullopt;
    return now;
}

// Typed or stored text only ever leads into folders: a file stands for its own folder.
std::optional<TNamespace> FolderNamedBy(const std::string& text) {
    const std::optional<ItemId> id = ItemListFromPath(text);
    if (!id) return std::nullopt;
    std::optional<TNamespace> item = TNamespace::FromId(*id);
    if (item && !item->IsFolder()) item = ParentFolder(*item);
    return item;
}

// A path as the box writes it out (ShownText), perhaps edited further, leads to the real folder;
// a text that names a folder as it stands is taken as it stands.
std::optional<TNamespace> FolderNamedByTyped(const QString& typed) {
    std::optional<TNamespace> folder = FolderNamedBy(typed.toStdString());
    if (folder) return folder;
    const QString real = TextFromShown(typed);
    if (real == typed) return std::nullopt;
    return FolderNamedBy(real.toStdString());
}

// Virtual folders and fixed items first, as listed; the folders of the file system by name.
void SortFolders(std::vector<TNamespace>& items) {
    const auto files = std::stable_partition(items.begin(), items.end(),
                                             [](const TNamespace& item) { return item.Kind() != ItemKind::File; });
    std::sort(files, items.end(), [](const TNamespace& a, const TNamespace& b) { return a.SortKey() < b.SortKey(); });
}

// Reads the subfolders of a folder on a worker and hands them, sorted, to `deliver` on the main
// thread, unless the owner (found through `owner`) is gone or the read was cancelled.
template <typename Owner, typename Deliver>
void ReadSubfoldersLater(const TNamespace& folder, bool hidden, std::weak_ptr<Owner*> owner,
                         std::shared_ptr<std::atomic<bool>> cancelled, Deliver deliver) {
    QThreadPool::globalInstance()->start([folder, hidden, owner, cancelled, deliver]() mutable {
        std::vector<TNamespace> found;
        std::mutex guard;  // the reader hands batches over from several threads
        ReadListing(folder, ListingFilter{true, false, hidden}, *cancelled, [&](std::vector<TNamespace>&& batch) {
            const std::lock_guard lock(guard);
            for (TNamespace& item : batch) {
                if (item.IsFolder()) found.push_back(std::move(item));
            }
        });
        if (*cancelled) return;
        SortFolders(found);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [owner, cancelled, deliver, found = std::move(found)]() mutable {
                const auto alive = owner.lock();
                if (alive && !*cancelled) deliver(**alive, std::move(found));
            },
            Qt::QueuedConnection);
    });
}

}  // namespace

bool SameFolder(const TNamespace& a, const TNamespace& b) {
    if (IsFileSystemKind(a.Kind()) && IsFileSystemKind(b.Kind())) return a.FileSystemFolder() == b.FileSystemFolder();
    return a.Kind() == b.Kind();
}

// The namespace as a tree of folders, each folder's children read when it is first expanded.
class NamespaceTreeModel final : public QAbstractItemModel {
public:
    explicit NamespaceTreeModel(QObject* parent)
        : QAbstractItemModel(parent), self_(std::make_shared<NamespaceTreeModel*>(this)) {
        auto desktop = std::make_unique<Node>();
        desktop->item = TNamespace::Desktop();
        desktop->parent = &root_;
        root_.children.push_back(std::move(desktop));
        root_.state = Node::Read;
    }

    ~NamespaceTreeModel() override {
        for (const auto& cancel : cancels_) *cancel = true;
    }

    // Told when a folder's children have arrived (also when it has none).
    std::function<void(const QModelIndex& folder)> OnChildrenRead;

    const TNamespace* ItemAt(const QModelIndex& index) const {
        const Node* node = NodeOf(index);
        return node == &root_ ? nullptr : &*node->item;
    }
    bool ChildrenRead(const QModelIndex& index) const { return NodeOf(index)->state == Node::Read; }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        const Node* node = NodeOf(parent);
        if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size())) return {};
        return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
    }
    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid()) return {};
        return IndexOf(NodeOf(child)->parent);
    }
    int rowCount(const QModelIndex& parent) const override {
        if (parent.column() > 0) return 0;
        return static_cast<int>(NodeOf(parent)->children.size());
    }
    int columnCount(const QModelIndex& /*parent*/) const override { return 1; }
    bool hasChildren(const QModelIndex& parent) const override {
        const Node* node = NodeOf(parent);
        return node->state != Node::Read || !node->children.empty();
    }
    bool canFetchMore(const QModelIndex& parent) const override { return NodeOf(parent)->state == Node::Unread; }

    void fetchMore(const QModelIndex& parent) override {
        Node* node = NodeOf(parent);
        if (node->state != Node::Unread) return;
        node->state = Node::Reading;
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        cancels_.push_back(cancel);
        // Nodes are never taken out while the model lives, so the pointer stays good.
        ReadSubfoldersLater(*node->item, false, std::weak_ptr<NamespaceTreeModel*>(self_), cancel,
                            [node](NamespaceTreeModel& model, std::vector<TNamespace>&& children) {
                                model.Receive(node, std::move(children));
                            });
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const TNamespace* item = ItemAt(index);
        if (item == nullptr) return {};
        switch (role) {
            case Qt::DisplayRole: return ShownText(QString::fromStdString(item->DisplayName()));
            case Qt::DecorationRole: return icons_.IconFor(*item);
            case Qt::ToolTipRole:
                return ShownText(QString::fromStdString(item->IsVirtual() ? item->DisplayName()
                                                                          : utf8::Sanitized(item->ParsingName())));
            default: return {};
        }
    }

private:
    struct Node {
        enum State { Unread, Reading, Read };
        std::optional<TNamespace> item;  // none for the invisible root
        Node* parent = nullptr;
        int row = 0;
        State state = Unread;
        std::vector<std::unique_ptr<Node>> children;
    };

    Node* NodeOf(const QModelIndex& index) const {
        return index.isValid() ? static_cast<Node*>(index.internalPointer()) : const_cast<Node*>(&root_);
    }
    QModelIndex IndexOf(Node* node) const {
        if (node == nullptr || node == &root_) return {};
        return createIndex(node->row, 0, node);
    }

    void Receive(Node* node, std::vector<TNamespace>&& children) {
        const QModelIndex index = IndexOf(node);
        if (!children.empty()) {
            beginInsertRows(index, 0, static_cast<int>(children.size()) - 1);
            for (TNamespace& item : children) {
                auto child = std::make_unique<Node>();
                child->item = std::move(item);
                child->parent = node;
                child->row = static_cast<int>(node->children.size());
                node->children.push_back(std::move(child));
            }
            node->state = Node::Read;
            endInsertRows();
        } else {
            // The view asks again whether the folder has children only when the layout changes.
            emit layoutAboutToBeChanged();
            node->state = Node::Read;
            emit layoutChanged();
        }
        if (OnChildrenRead) OnChildrenRead(index);
    }

    Node root_;
    mutable ItemIcons icons_;
    std::vector<std::shared_ptr<std::atomic<bool>>> cancels_;
    std::shared_ptr<NamespaceTreeModel*> self_;
};

// The drop-down: a tree of the namespace in a popup the user can resize.
class FolderTreePopup final : public QFrame {
public:
    explicit FolderTreePopup(QWidget* owner) : QFrame(owner, Qt::Popup) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setAttribute(Qt::WA_NoMouseReplay);  // a click on the drop-down button only closes it
        tree_ = new QTreeView(this);
        tree_->setHeaderHidden(true);
        tree_->setUniformRowHeights(true);
        tree_->setFrameShape(QFrame::NoFrame);
        auto* grip = new QSizeGrip(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
        layout->addWidget(tree_);
        layout->addWidget(grip, 0, Qt::AlignRight | Qt::AlignBottom);
        connect(tree_, &QTreeView::clicked, this, [this](const QModelIndex& index) { Pick(index); });
        connect(tree_, &QTreeView::activated, this, [this](const QModelIndex& index) { Pick(index); });
    }

    std::function<void(const TNamespace& folder)> OnPick;

    QTreeView* Tree() const { return tree_; }

    // Opens below `anchor` with a fresh tree (folders made since the last time show up), and
    // unfolds it down to `current`.
    void Open(const QRect& anchor, const TNamespace* current) {
        auto* model = new NamespaceTreeModel(this);
        model->OnChildrenRead = [this](const QModelIndex& folder) {
            if (revealTarget_ && folder == QModelIndex(revealAt_)) ContinueReveal();
        };
        QItemSelectionModel* oldSelection = tree_->selectionModel();
        tree_->setModel(model);
        delete oldSelection;
        delete model_;
        model_ = model;

        QRect place(anchor.bottomLeft() + QPoint(0, 1), size());
        if (const QScreen* screen = QGuiApplication::screenAt(anchor.center())) {
            const QRect room = screen->availableGeometry();
            if (place.bottom() > room.bottom() && anchor.top() - room.top() > room.bottom() - anchor.bottom()) {
                place.moveBottom(anchor.top() - 1);
            }
            place.moveLeft(std::clamp(place.left(), room.left(), std::max(room.left(), room.right() - place.width())));
        }
        setGeometry(place);
        show();
        tree_->setFocus();

        const QModelIndex desktop = model_->index(0, 0, {});
        revealTarget_.reset();
        if (current == nullptr) {
            tree_->expand(desktop);
            return;
        }
        revealTarget_ = *current;
        revealAt_ = desktop;
        ContinueReveal();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            hide();
            return;
        }
        QFrame::keyPressEvent(event);
    }

private:
    void Pick(const QModelIndex& index) {
        if (!isVisible() || model_ == nullptr) return;
        const TNamespace* item = model_->ItemAt(index);
        if (item == nullptr) return;
        const TNamespace folder = *item;
        hide();
        if (OnPick) OnPick(folder);
    }

    // The child of `folder` on the way to the reveal target, or an invalid index.
    QModelIndex ChildToward(const QModelIndex& folder) const {
        const TNamespace& here = *model_->ItemAt(folder);
        const TNamespace& target = *revealTarget_;
        const std::string targetPath = target.FileSystemFolder();
        QModelIndex best;
        std::size_t bestLength = 0;
        for (int row = 0; row < model_->rowCount(folder); ++row) {
            const QModelIndex child = model_->index(row, 0, folder);
            const TNamespace& item = *model_->ItemAt(child);
            if (here.Kind() == ItemKind::Desktop) {
                if (item.Kind() == ItemKind::Computer && target.Kind() != ItemKind::Desktop) return child;
            } else if (IsFileSystemKind(item.Kind()) && IsFileSystemKind(target.Kind())) {
                // Under My Computer the volume with the longest mount point holds the target.
                const std::string path = item.FileSystemFolder();
                if (IsUnder(targetPath, path) && (!best.isValid() || path.size() > bestLength)) {
                    best = child;
                    bestLength = path.size();
                }
            }
        }
        return best;
    }

    // Unfolds one folder after the other as their children arrive, until the target is reached
    // or cannot be found (a hidden folder, say); the nearest folder found is then selected.
    void ContinueReveal() {
        QModelIndex at = revealAt_;
        while (revealTarget_ && at.isValid()) {
            if (SameFolder(*model_->ItemAt(at), *revealTarget_)) break;
            tree_->expand(at);
            if (model_->canFetchMore(at)) model_->fetchMore(at);
            if (!model_->ChildrenRead(at)) {
                revealAt_ = at;
                return;
            }
            const QModelIndex next = ChildToward(at);
            if (!next.isValid()) break;
            at = next;
        }
        revealTarget_.reset();
        if (at.isValid()) {
            tree_->setCurrentIndex(at);
            tree_->scrollTo(at);
        }
    }

    QTreeView* tree_ = nullptr;
    NamespaceTreeModel* model_ = nullptr;
    std::optional<TNamespace> revealTarget_;
    QPersistentModelIndex revealAt_;
};

TVirtualExplorerCombobox::TVirtualExplorerCombobox(QWidget* parent)
    : QWidget(parent), self_(std::make_shared<TVirtualExplorerCombobox*>(this)) {
    edit_ = new QLineEdit(this);
    button_ = new QToolButton(this);
    button_->setArrowType(Qt::DownArrow);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setToolTip(tr("Pick a folder"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    setFocusProxy(edit_);

    completions_ = new QStringListModel(this);
    completer_ = new QCompleter(completions_, this);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    edit_->setCompleter(completer_);
    edit_->installEventFilter(this);

    connect(button_, &QToolButton::clicked, this, [this] { DropDown(); });
    connect(edit_, &QLineEdit::returnPressed, this, [this] { EnterText(); });
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) { RequestCompletions(text); });
}

TVirtualExplorerCombobox::~TVirtualExplorerCombobox() {
    if (completionCancel_) *completionCancel_ = true;
    self_.reset();
    Unlink();
}

FolderBrowser* TVirtualExplorerCombobox::LinkedPane() const { return paneToken_.expired() ? nullptr : pane_; }

void TVirtualExplorerCombobox::Unlink() {
    if (LinkedPane() != nullptr) pane_->RemoveFolderObserver(paneObserverId_);
    pane_ = nullptr;
    paneObserverId_ = 0;
    paneToken_.reset();
}

void TVirtualExplorerCombobox::SetLinkedPane(FolderBrowser* pane) {
    if (pane != nullptr && pane == LinkedPane()) return;
    Unlink();
    if (pane == nullptr) return;
    auto token = std::make_shared<int>(0);
    paneToken_ = token;
    pane_ = pane;
    paneObserverId_ = pane->AddFolderObserver([this, token](FolderBrowser& shown, const TNamespace& folder) {
        static_cast<void>(token);
        ShowPaneFolder(shown, folder);
    });
    // Linking is no change of folder: the program's tab must not be rewritten by it.
    folder_ = pane->CurrentFolder();
    UpdateText();
}

void TVirtualExplorerCombobox::ShowPaneFolder(FolderBrowser& pane, const TNamespace& folder) {
    if (&pane != LinkedPane()) return;
    TakeFolder(folder);
}

// The folder the box shows from now on, told to the observers and the program when it differs.
void TVirtualExplorerCombobox::TakeFolder(const TNamespace& folder) {
    if (folder_ && SameFolder(*folder_, folder)) return;
    const std::optional<TNamespace> previous = std::exchange(folder_, folder);
    // A copy: a handler may send the box elsewhere.
    const TNamespace shown = folder;
    UpdateText();
    pathObservers_.Notify(*this, previous ? &*previous : nullptr, shown);
    if (OnPathChange) GuardedCall([&] { OnPathChange(this, shown); });
}

bool TVirtualExplorerCombobox::SelectFolder(const TNamespace& folder) {
    const std::optional<TNamespace> now = FolderAsItIsNow(folder);
    if (!now) return false;
    if (folder_ && SameFolder(*folder_, *now)) return true;
    if (FolderBrowser* pane = LinkedPane()) {
        pane->BrowseTo(*now);
    } else {
        TakeFolder(*now);
    }
    return true;
}

std::string TVirtualExplorerCombobox::Path() const { return folder_ ? folder_->ParsingName() : std::string(); }

void TVirtualExplorerCombobox::SetPath(const std::string& text) {
    if (const std::optional<TNamespace> folder = FolderNamedBy(text)) SelectFolder(*folder);
}

std::optional<ItemId> TVirtualExplorerCombobox::AbsolutePIDL() const {
    if (!folder_) return std::nullopt;
    return folder_->AbsolutePIDL();
}

void TVirtualExplorerCombobox::SetTextType(int textType) {
    textType_ = textType;
    UpdateText();
}

void TVirtualExplorerCombobox::SetEditable(bool editable) {
    editable_ = editable;
    edit_->setReadOnly(!editable);
    edit_->setCompleter(editable ? completer_ : nullptr);
    UpdateText();
}

// Written out (ShownText): a folder's name must not turn the path around nor hide in it.
QString TVirtualExplorerCombobox::DisplayText() const {
    if (!folder_) return {};
    if (textType_ == 0 || folder_->ParsingName().starts_with("::")) {
        return ShownText(QString::fromStdString(folder_->DisplayName()));
    }
    return ShownBytes(folder_->ParsingName());
}

void TVirtualExplorerCombobox::UpdateText() {
    edit_->setText(DisplayText());
}

void TVirtualExplorerCombobox::EnterText() {
    if (!editable_) return;
    const QString typed = edit_->text();
    // The text as the box put it there names the folder shown, also where it is no parsing name.
    if (folder_ && typed == DisplayText()) return;
    const std::string text = typed.toStdString();
    if (const std::optional<TNamespace> folder = FolderNamedByTyped(typed)) {
        if (!SelectFolder(*folder)) return;
        UpdateText();  // also when it was the folder already shown: the typed form goes
        return;
    }
    if (OnInvalidEntry) GuardedCall([&] { OnInvalidEntry(this, text); });
}

void TVirtualExplorerCombobox::RequestCompletions(const QString& text) {
    if (!editable_) return;
    const qsizetype slash = text.lastIndexOf(u'/');
    if (!text.startsWith(u'/') || slash < 0) {
        completionKey_.clear();
        completions_->setStringList({});
        return;
    }
    const QString parent = text.left(slash + 1);
    const bool hidden = text.mid(slash + 1).startsWith(u'.');
    const QString key = hidden ? parent + QStringLiteral("\n.") : parent;
    if (key == completionKey_) return;
    completionKey_ = key;
    completions_->setStringList({});
    if (completionCancel_) *completionCancel_ = true;
    completionCancel_ = std::make_shared<std::atomic<bool>>(false);
    const unsigned generation = ++completionGeneration_;

    // Not even a stat here: the typed folder may sit on a mount that does not answer.
    FileFacts assumed;
    assumed.isFolder = true;
    ReadSubfoldersLater(TNamespace::File(TextFromShown(parent).toStdString(), assumed), hidden,
                        std::weak_ptr<TVirtualExplorerCombobox*>(self_), completionCancel_,
                        [generation, parent](TVirtualExplorerCombobox& box, std::vector<TNamespace>&& found) {
                            QStringList names;
                            names.reserve(static_cast<qsizetype>(found.size()));
                            for (const TNamespace& item : found) {
                                const std::string name = item.NameInFolder();
                                // A name that is no valid UTF-8 would not survive the trip
                                // through the text and back to a path.
                                if (utf8::IsValid(name)) names.push_back(parent + ShownText(QString::fromStdString(name)));
                            }
                            box.ReceiveCompletions(generation, parent, std::move(names));
                        });
}

void TVirtualExplorerCombobox::ReceiveCompletions(unsigned generation, const QString& parent, QStringList names) {
    if (generation != completionGeneration_ || !edit_->text().startsWith(parent)) return;
    completions_->setStringList(names);
    if (names.isEmpty() || !edit_->hasFocus()) return;
    completer_->setCompletionPrefix(edit_->text());
    completer_->complete();
}

void TVirtualExplorerCombobox::DropDown() {
    if (!popup_) {
        popup_ = new FolderTreePopup(this);
        popup_->OnPick = [this](const TNamespace& folder) { SelectFolder(folder); };
        popup_->resize(std::max(width(), 300), 320);
    }
    popup_->Open(QRect(mapToGlobal(QPoint(0, 0)), size()), SelectedNamespace());
}

void TVirtualExplorerCombobox::CloseUp() {
    if (popup_) popup_->hide();
}

bool TVirtualExplorerCombobox::DroppedDown() const { return popup_ && popup_->isVisible(); }

QTreeView* TVirtualExplorerCombobox::DropDownTree() const { return popup_ ? popup_->Tree() : nullptr; }

bool TVirtualExplorerCombobox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress && !editable_) {
        DropDown();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool altDown = key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier);
        if (altDown || (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier)) {
            DropDown();
            return true;
        }
        // Escape takes back what was typed; with nothing typed it goes on (a dialog closes).
        if (key->key() == Qt::Key_Escape && edit_->text() != DisplayText()) {
            UpdateText();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
