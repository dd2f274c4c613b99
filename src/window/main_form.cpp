#include "window/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_manager.h"
#include "config/prefs_store.h"
#include "config/settings_store.h"
#include "dialogs/resize_toolbar.h"
#include "platform/docking/dock_rules.h"
#include "platform/docking/narrowing_box.h"
#include "platform/docking/toolbar_boxes.h"
#include "platform/docking/wrap_box.h"
#include "platform/framework/application.h"
#include "platform/framework/exceptions.h"
#include "platform/shell/shell_utils.h"
#include "platform/text/ascii.h"
#include "platform/text/format.h"
#include "platform/trace/trace.h"
#include "window/mask_info.h"
#include "window/shown_entries.h"
#include "window/status_info.h"
#include "window/stores_window.h"
#include "window/tray_icon.h"

TForm1* Form1 = nullptr;
int ActiveBrowserIdx = 2;
TVirtualExplorerEasyListview* Browsers[3] = {nullptr, nullptr, nullptr};

namespace {

constexpr int kPaneMinWidth = 50;
// What the filter box and the path box keep where their line of tool bars is short of room, as at
// the narrowest window: room for a filter, and for the end of a path.
constexpr int kFilterBoxNarrowest = 48;
constexpr int kPathBoxNarrowest = 150;

bool ListHoldsText(const QComboBox* box) {
    const std::string text = box->currentText().toStdString();
    for (int i = 0; i < box->count(); ++i) {
        if (ascii::EqualIgnoringCase(box->itemText(i).toStdString(), text)) return true;
    }
    return false;
}

}  // namespace

TForm1::TForm1() {
    Form1 = this;
    storesWindow_ = std::make_unique<TStoresWindow>(*this);
    if (Application != nullptr) Application->MainForm = this;
    LimitInstances.SemName = "instance";
    resize(598, 448);
    setMinimumSize(400, 300);
    MakeFrames();
    MakeToolbars();
    MakeToolbarMenus();
    MakeTimers();
    MakeActions();
    BindTabEvents();
    BindPaneEvents(Browser1);
    BindPaneEvents(Browser2);
    PathBox->OnInvalidEntry = [this](TVirtualExplorerCombobox* sender, const std::string& text) {
        PathBoxInvalidEntry(sender, text);
    };
    MakeLayoutCommands();
    MakeFilterCommands();
    sessionEnd_ = std::make_unique<TSessionEndWatcher>([this] { SessionEnding(); });
}

TForm1::~TForm1() {
    if (!destroyed_) FormDestroy();
    if (Form1 == this) Form1 = nullptr;
    storesWindow_.reset();
}

// Its image comes from the application manager's SetupButtons. A button on a tool bar is added
// to it; one inside another widget is laid out by that widget.
QToolButton* TForm1::Button(QWidget* parent, const char* name, const char* hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(hint));
    button->setAutoRaise(true);
    if (auto* bar = qobject_cast<QToolBar*>(parent)) {
        bar->addWidget(button);
    } else {
        button->setIconSize(QSize(16, 16));
    }
    return button;
}

// A caption with an image, not pressable (its image comes from SetupButtons where it has one).
QToolButton* TForm1::Caption(QWidget* parent, const char* text) {
    auto* caption = new QToolButton(parent);
    caption->setText(QString::fromLatin1(text));
    caption->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    caption->setAutoRaise(true);
    caption->setFocusPolicy(Qt::NoFocus);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    return caption;
}

QComboBox* TForm1::EditableBox(QToolBar* bar) {
    auto* box = new QComboBox(bar);
    box->setEditable(true);
    box->setMinimumWidth(100);
    ShowEntriesWrittenOut(*box);
    bar->addWidget(box);
    return box;
}

void TForm1::MakeToolbars() {
    constexpr Qt::ToolBarAreas kTopOrBottom = Qt::TopToolBarArea | Qt::BottomToolBarArea;
    const auto toolbar = [this](const char* name, const char* title, Qt::ToolBarArea area,
                                Qt::ToolBarAreas allowed) {
        auto* bar = new QToolBar(QString::fromLatin1(title), this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setIconSize(QSize(16, 16));  // the images are 16 pixels: the bars stay 22 high, as designed
        KeepDocked(*bar, allowed);
        addToolBar(area, bar);
        return bar;
    };
    TinyImages = MakeTinyImages(*style());

    // The upper dock: the menu bar on its own line, the filter and the path box below it.
    MainMenuToolbar = toolbar("MainMenuToolbar", "MainMenuToolbar", Qt::TopToolBarArea, Qt::AllToolBarAreas);
    addToolBarBreak();
    // The filter bar wraps as the path bar does, and both boxes narrow when even that leaves too
    // little room for them side by side: a tool bar would hide the filter box behind its extension
    // button, out of reach of the keys that focus it.
    FilterToolbar = toolbar("FilterToolbar", "Filter Toolbar", Qt::TopToolBarArea, kTopOrBottom);
    auto* filterContents = new TWrapBox(*this, *FilterToolbar);
    auto* filterBody = new QWidget(filterContents);
    auto* filterBodyLayout = new QHBoxLayout(filterBody);
    filterBodyLayout->setContentsMargins(0, 0, 0, 0);
    filterBodyLayout->setSpacing(2);
    FilterBox = new TNarrowingBox<QComboBox>(filterBody);
    FilterBox->setEditable(true);
    ShowEntriesWrittenOut(*FilterBox);
    AllowNarrowerToolbarBox(*FilterBox, kFilterBoxNarrowest);
    SetToolbarBoxWidth(*FilterBox, 100);
    filterBodyLayout->addWidget(FilterBox);
    ApplyFilterBitBtn = Button(filterBody, "ApplyFilterBitBtn", "Apply Filter");
    filterBodyLayout->addWidget(ApplyFilterBitBtn);
    filterContents->SetParts(Caption(filterContents, "Filter "), filterBody);
    FilterToolbar->addWidget(filterContents);

    PathToolbar = toolbar("PathToolbar", "Explorer Path Toolbar", Qt::TopToolBarArea, kTopOrBottom);
    auto* pathContents = new TWrapBox(*this, *PathToolbar);
    PathToolbarCaption = Caption(pathContents, "Path ");
    PathBox = new TNarrowingBox<TVirtualExplorerCombobox>(pathContents);
    AllowNarrowerToolbarBox(*PathBox, kPathBoxNarrowest);
    SetToolbarBoxWidth(*PathBox, 285);
    pathContents->SetParts(PathToolbarCaption, PathBox);
    PathToolbar->addWidget(pathContents);
    history_ = std::make_unique<TVirtualShellHistory>();
    History = history_.get();
    History->SetPathBox(PathBox);

    // The lower dock.
    addToolBarBreak();
    ButtonsToolbar = toolbar("ButtonsToolbar", "", Qt::TopToolBarArea, Qt::AllToolBarAreas);
    upDirBitBtn = Button(ButtonsToolbar, "upDirBitBtn", "Up One Folder");
    goBackBitBtn = Button(ButtonsToolbar, "goBackBitBtn", "Back");
    goForwardBitBtn = Button(ButtonsToolbar, "goForwardBitBtn", "Forward");
    spawnNewBitBtn = Button(ButtonsToolbar, "spawnNewBitBtn", "New Tab");
    ViewBitBtn = Button(ButtonsToolbar, "ViewBitBtn", "Cycle View");

    FavoritesToolbar = toolbar("FavoritesToolbar", "Favorites Toolbar", Qt::TopToolBarArea, kTopOrBottom);
    SaveFavoritesBitBtn = Button(FavoritesToolbar, "SaveFavoritesBitBtn", "Add Favorite");
    FavoritesList = EditableBox(FavoritesToolbar);
    DeleteFavoriteBitBtn = Button(FavoritesToolbar, "DeleteFavoriteBitBtn", "Delete Favorite");

    LayoutsToolbar = toolbar("LayoutsToolbar", "Layouts Toolbar", Qt::TopToolBarArea, kTopOrBottom);
    SaveLayoutsBitBtn = Button(LayoutsToolbar, "SaveLayoutsBitBtn", "Save Layout");
    LayoutsList = EditableBox(LayoutsToolbar);
    DeleteLayoutBitBtn = Button(LayoutsToolbar, "DeleteLayoutBitBtn", "Delete Layout");

    // The bottom dock; the side docks start empty.
    DrivesToolbar = toolbar("DrivesToolbar", "", Qt::BottomToolBarArea, Qt::AllToolBarAreas);
    LauncherToolbar = toolbar("LauncherToolbar", "", Qt::BottomToolBarArea, Qt::AllToolBarAreas);
    MakeShellBars();
    DrivesToolbar->hide();
    LauncherToolbar->hide();

    oneLineAreas_ = new TOneLineAreas(*this, Qt::BottomToolBarArea | Qt::LeftToolBarArea | Qt::RightToolBarArea);
    for (QToolBar* bar : {MainMenuToolbar, FilterToolbar, PathToolbar, ButtonsToolbar, FavoritesToolbar,
                          LayoutsToolbar, DrivesToolbar, LauncherToolbar}) {
        oneLineAreas_->Watch(*bar);
        if (bar == MainMenuToolbar) continue;
        AddCloseButton(*bar, [this](QToolBar* closed) { GuardedCall([&] { ToolbarClose(closed); }); });
    }

    MakeStatusBar();
}

// The bars carry their own menus; the window offers none of its own over them.
QMenu* TForm1::createPopupMenu() { return nullptr; }

void TForm1::MakeFrames() {
    AppFrame = new QWidget(this);
    auto* frameLayout = new QVBoxLayout(AppFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    TabSet = new TDblClickTabControl(AppFrame);
    frameLayout->addWidget(TabSet);
    auto* displayLayout = new QVBoxLayout(TabSet->DisplayArea());
    displayLayout->setContentsMargins(0, 0, 0, 0);
    Split = new QSplitter(Qt::Horizontal, TabSet->DisplayArea());
    displayLayout->addWidget(Split);
    const auto frame = [this](int tag, TVirtualExplorerEasyListview*& pane) {
        auto* holder = new QWidget(Split);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        pane = new TVirtualExplorerEasyListview(holder);
        pane->Tag = tag;
        layout->addWidget(pane);
        Split->addWidget(holder);
        return holder;
    };
    LeftFrame = frame(1, Browser1);
    RightFrame = frame(2, Browser2);
    Browser2->IncrementalSearchResetTime = 0;
    Browser2->IncrementalSearchFromFocus = true;
    // Neither pane can be dragged to nothing while both are shown.
    Split->setChildrenCollapsible(false);
    LeftFrame->setMinimumWidth(kPaneMinWidth);
    RightFrame->setMinimumWidth(kPaneMinWidth);
    Split->setStretchFactor(0, 1);
    Split->setStretchFactor(1, 0);
    Split->setSizes({311, 287});
    setCentralWidget(AppFrame);
}

void TForm1::MakeTimers() {
    FirstTimeTimer = new TThreadTimer(this);
    FirstTimeTimer->SetInterval(50);
    FirstTimeTimer->OnTimer = [this](QObject* sender) { FirstTimeTimerTimer(sender); };
    WorkTimer = new TThreadTimer(this);
    WorkTimer->SetInterval(2000);
    WorkTimer->OnTimer = [this](QObject* sender) { WorkTimerTimer(sender); };
    WorkTimer->SetEnabled(true);  // runs from the moment the window exists
    ForegroundTimer = new TThreadTimer(this);
    ForegroundTimer->SetInterval(100);
    ForegroundTimer->OnTimer = [this](QObject* sender) { ForegroundTimerTimer(sender); };
}

void TForm1::FormCreate() {
    static TAppManager manager;  // lives to the end of the program
    AppManager = &manager;
    // An error in the start-up load is told, and the window still comes up with what was loaded
    // and at least one tab to work in.
    GuardedCall([] { AppManager->Init(); });
    // A session that ended while start-up ran stops it here (the check of another copy aside).
    if (!SessionEndAsked()) {
        if (Settings != nullptr && Prefs != nullptr && TabSet->TabCount() == 0) {
            GuardedCall([this] { SpawnNewTabExecute(); });
        }
        if (TrayIcon == nullptr) GuardedCall([] { MakeTrayIcon(); });  // the start-up stopped before it
    }
    // A copy that another one keeps out has asked the application to end: it never shows its
    // window, and saves nothing when its loop ends at once, nor when the session ends.
    const bool oneInstance = Settings != nullptr && Settings->GetValue("OneInstance");
    if (oneInstance) {
        LimitInstances.Folder = DataDir;
        LimitInstances.Check();
    }
    starting_ = false;
    if (SessionEndAsked()) {
        EndSession();  // the window never shows
        return;
    }
    if (!oneInstance || LimitInstances.GetAcquired() || LimitInstances.GetSkipped()) {
        FirstTimeTimer->SetEnabled(true);
    }
}

void TForm1::FirstTimeTimerTimer(QObject*) {
    trace::MethodScope scope("Form1->FirstTimeTimer");
    // A signal may have come in the moment before the first pass of the loop.
    if (SessionEndAsked()) {
        FirstTimeTimer->SetEnabled(false);
        return;
    }
    Settings->Apply();
    Prefs->Apply();
    AppManager->StartTimers();
    FirstTimeTimer->SetEnabled(false);
    FocusBrowser(ActiveBrowserIdx, true, true);
    if (Settings->GetValue("StartMinimized")) {
        TrayIcon->HideToTray();
    } else {
        TrayIcon->Restore();
    }
}

void TForm1::WorkTimerTimer(QObject*) { TrimWorkingSet(); }

void TForm1::ForegroundTimerTimer(QObject*) {
    TrayIcon->LastForegroundWindow = QApplication::activeWindow();
    goBackBitBtn->setEnabled(History->HistoryCanStepBack());
    goForwardBitBtn->setEnabled(History->HistoryCanStepForward());
    TVirtualExplorerEasyListview* active = Browsers[ActiveBrowserIdx];
    upDirBitBtn->setEnabled(active != nullptr && !active->CurrentFolder().IsDesktopFolder());
    DeleteFavoriteBitBtn->setEnabled(ListHoldsText(FavoritesList));
    DeleteLayoutBitBtn->setEnabled(ListHoldsText(LayoutsList));
}

void TForm1::FocusBrowser(int index, bool force, bool firstTime) {
    if (!force && index == ActiveBrowserIdx) return;
    trace::EnterMethod(Format("Form1.FocusBrowser (Force=%d)", {force ? 1 : 0}));
    if (index > 2) index = 1;
    Browsers[ActiveBrowserIdx]->SetColor(InactivePaneColor());
    Browsers[ActiveBrowserIdx]->SetExplorerCombobox(nullptr);
    ActiveBrowserIdx = index;
    trace::SendFmt("active pane %d", {index});
    TVirtualExplorerEasyListview* pane = Browsers[index];
    Drives->VirtualExplorerTree = pane;
    Launcher->VirtualExplorerTree = pane;
    pane->SetColor(palette().color(QPalette::Base));
    pane->SetExplorerCombobox(PathBox);
    if (!firstTime) {
        const int tab = TabSet->FindTabIndex(pane->CurrentFolder().ParsingName());
        if (tab >= 0) {
            TabSet->ActivateTab(tab);
        } else {
            TabSet->AddTab(pane->CurrentFolder());
            TabSet->ActivateTab(TabSet->TabCount() - 1);
        }
        MaskInfo->ShowActiveMask();
        if (StatusInfo != nullptr) StatusInfo->UpdateStatus(false, -1);
    } else {
        trace::Send("first time.. not running some code");
    }
    trace::ExitMethod("Form1.FocusBrowser");
}

// The action's tick follows the switch.
void TForm1::AlwaysOnTopExecute() {
    Settings->SetValue("AlwaysOnTop", !Settings->GetValue("AlwaysOnTop"));
    const bool onTop = Settings->GetValue("AlwaysOnTop");
    AppManager->SetAlwaysOnTop(onTop);
    Actions.Find("AlwaysOnTop")->Checked = onTop;
}

int TForm1::InactiveIndex() const { return ActiveBrowserIdx == 1 ? 2 : 1; }

// Without a tray host a close to the tray would leave the window nowhere: it closes.
void TForm1::FormCloseQuery(bool& canClose) {
    canClose = true;
    if (Settings->GetValue("CloseToTray") && !AppManager->UpdateClosing && TTrayIcon::HostAvailable()) {
        TrayIcon->HideToTray();
        throw EAbort();
    }
    AppManager->StopTimers();
    AppManager->SaveAll();
}

void TForm1::FormClose() { AppManager->SaveAll(); }

void TForm1::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (AppManager != nullptr) AppManager->Cleanup();
}

// Reachable from the notification-area icon while a dialog is open: the dialog closes unanswered
// first. A download of the update check stops at once rather than with the loop it waits in.
void TForm1::ApplicationCloseExecute() {
    CloseModalWindows();
    AppManager->StopTimers();
    AppManager->SaveAll();
    Application->Terminate();
    GetUpdate.Abort();
}

void TForm1::SessionEnding() {
    sessionEndAsked_ = true;
    // An unanswered box would hold the ending up until the system kills the program.
    CloseModalWindows();
    // Start-up ends the program itself once its step is done; the save under way must not start
    // again.
    if (starting_ || sessionEnding_) return;
    EndSession();
}

bool TForm1::SessionEndAsked() {
    if (sessionEnd_ != nullptr) sessionEnd_->DeliverPending();
    return sessionEndAsked_;
}

// A program already told to end (a copy kept out by another, an exit under way) saves nothing more.
// Nor does one whose start-up stopped before the files were loaded: the defaults in memory would
// replace them.
void TForm1::EndSession() {
    if (sessionEnding_) return;
    sessionEnding_ = true;
    const bool loaded = AppManager != nullptr && AppManager->Loaded();
    if (loaded && !Application->Terminated()) {
        ApplicationCloseExecute();
    } else {
        Application->Terminate();
    }
}

// A close that is not refused ends the program: no other window keeps it running.
void TForm1::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    try {
        FormCloseQuery(canClose);
    } catch (const EAbort&) {
        canClose = false;
    } catch (...) {
        HandleException(std::current_exception());
    }
    if (!canClose) {
        event->ignore();
        return;
    }
    GuardedCall([this] { FormClose(); });
    // A download of the update check must not outlive the window it was started from.
    GetUpdate.Abort();
    event->accept();
    QCoreApplication::exit(0);
}
