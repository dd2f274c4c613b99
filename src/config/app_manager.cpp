/*
 * Holds the program-wide data file names and manager pointers, and sets up the main window around
 * them. Init must run first: it resolves the data folder and fills every file name, then wires
 * both panes to the change notifier, points Settings at a static store, sets the button images,
 * and opens the first tabs and the launcher. StartTimers and StopTimers switch the two timers
 * together, SaveAll writes back only the launcher, and Cleanup undoes the notifier registrations
 * that Init made.
 */
#include "config/app_manager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QToolButton>
#include <QPalette>
#include <QStringList>
#include <QStandardPaths>

#include "config/data_folder.h"
#include "platform/framework/application.h"
#include "platform/framework/message_box.h"
#include "platform/shell/change_notifier.h"
#include "platform/trace/trace.h"
#include "window/main_form.h"

TAppManager* AppManager = nullptr;
TKivroSettings* Settings = nullptr;
std::string DataDir;
std::string LayoutsFile, SettingsFile, PrefsFile, FavoritesFile, HotkeysFile, FiltersFile, ToolbarsFile, LauncherFile;
// Filled at indexes 1 and 2 only, matching the pane numbers used by Browsers.
std::string StatesFile[3];

namespace {

constexpr const char* kCaption = "kivroFile (v2.1.2)";

// Resolves the folder once and copies each name out of it; with no writable folder, DataDir and
// every name stay empty, which SaveAll and the launcher load test before touching any file. A
// problem text is shown at once, before the window is set up.
void SetDataFiles() {
    const TDataFolder folder =
        ResolveDataFolder(ExecutableFolder(),
                          QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
    DataDir = folder.path;
    if (!folder.problem.empty()) ShowMessage(folder.problem);
    const TDataFiles files = DataFilesIn(DataDir);
    LayoutsFile = files.layouts;
    SettingsFile = files.settings;
    PrefsFile = files.prefs;
    FavoritesFile = files.favorites;
    HotkeysFile = files.hotkeys;
    FiltersFile = files.filters;
    ToolbarsFile = files.toolbars;
    StatesFile[1] = files.states1;
    StatesFile[2] = files.states2;
    LauncherFile = files.launcher;
}

}  // namespace

void TAppManager::Init() {
    trace::Clear();
    Starting = true;
    // Must come before anything that reads DataDir or the file names, such as the launcher load at
    // the end of Init.
    SetDataFiles();
    // The update hand-over sets this just before it closes the window, so it starts false.
    UpdateClosing = false;
    Form1->setWindowTitle(QString::fromLatin1(kCaption));

    Browsers[1] = Form1->Browser1;
    Browsers[2] = Form1->Browser2;
    Form1->Browser1->SetActive(true);
    Form1->Browser2->SetActive(true);
    Form1->Browser1->SetOptions(Form1->Browser1->Options() | eloPerFolderStorage);
    // Reads Browser1's options after the per-folder flag was added, so both panes end with the
    // same set.
    Form1->Browser2->SetOptions(Form1->Browser1->Options());
    GlobalChangeNotifier().ChangeDispatchDelay = 250;

    static TKivroSettings settings;  // lives to the end of the program
    // Settings points at a function-local static and must never be deleted.
    Settings = &settings;

    SetupButtons();
    // Browsers is indexed by pane number, 1 and 2, and pane 1 is active at start.
    ActiveBrowserIdx = 1;
    GlobalChangeNotifier().RegisterControlWatch(Form1->Browser1);
    GlobalChangeNotifier().RegisterControlWatch(Form1->Browser2);
    TabSpawned = false;
    Starting = false;

    // Of the data folder's loading, what exists so far: the active pane with the path box, a new
    // tab (no layout is stored yet), and a second one for the folder named on the command line.
    Form1->Browser1->SetColor(Form1->palette().color(QPalette::Base));
    Form1->Browser1->SetExplorerCombobox(Form1->PathBox);
    Form1->SpawnNewTabExecute();
    const QStringList arguments = QCoreApplication::arguments();
    // Only the first argument after the program name is used; it opens a second tab and is handed
    // to the path box.
    if (arguments.size() > 1) {
        Form1->SpawnNewTabExecute();
        Form1->PathBox->SetPath(arguments[1].toStdString());
    }
    // A launcher file that cannot be read is reported; the bar then starts empty.
    if (!LauncherFile.empty() && QFileInfo::exists(QString::fromStdString(LauncherFile))) {
        GuardedCall([] { Form1->Launcher->LoadButtonsFromFile(LauncherFile); });
    }
}

void TAppManager::SetupButtons() {
    const std::pair<QToolButton*, int> buttons[] = {
        {Form1->upDirBitBtn, 16},         {Form1->goBackBitBtn, 2},          {Form1->goForwardBitBtn, 0},
        {Form1->spawnNewBitBtn, 18},      {Form1->ViewBitBtn, 6},            {Form1->SaveLayoutsBitBtn, 10},
        {Form1->SaveFavoritesBitBtn, 8},  {Form1->DeleteLayoutBitBtn, 14},   {Form1->DeleteFavoriteBitBtn, 12},
        {Form1->ApplyFilterBitBtn, 4},    {Form1->DosPromptBitBtn, 21},
    };
    for (const auto& [button, imageIndex] : buttons) SetButtonImage(*button, Form1->TinyImages, imageIndex);
    Form1->PathToolbarCaption->setIcon(QIcon(Form1->TinyImages.Image(20)));
}

void TAppManager::RealignSideToolbars() {
    Form1->ToolbarDockChanged(Form1->DrivesToolbar);
    Form1->ToolbarDockChanged(Form1->LauncherToolbar);
}

void TAppManager::StartTimers() {
    trace::Send("[Starting timers..]");
    Form1->WorkTimer->SetEnabled(true);
    Form1->ForegroundTimer->SetEnabled(true);
}

void TAppManager::StopTimers() {
    trace::Send("[Stopping timers..]");
    Form1->WorkTimer->SetEnabled(false);
    Form1->ForegroundTimer->SetEnabled(false);
}

void TAppManager::SetMouseDownPoint(int x, int y) {
    MouseDownX = x;
    TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
    // In report view y is taken relative to the rows below the header: with y 40 and a header of
    // 20 the stored value is 20. Without an active pane y is stored unchanged.
    MouseDownY = pane != nullptr && pane->View() == elsReport ? y - pane->HeaderHeight() : y;
}

// Read and clear: a spawn is reported by one call only, and later calls answer false until it is
// set again.
bool TAppManager::TakeTabSpawned() {
    const bool spawned = TabSpawned;
    TabSpawned = false;
    return spawned;
}

// Each file is saved on its own: one that cannot be written is reported and the rest still go.
void TAppManager::SaveAll() {
    if (DataDir.empty()) return;  // running with defaults in memory
    GuardedCall([] { Form1->Launcher->SaveButtonsToFile(LauncherFile); });
}

void TAppManager::Cleanup() {
    // Uses only a notifier that already exists and skips empty pane slots, so Cleanup also works
    // when Init never filled Browsers.
    if (TChangeNotifier* notifier = ExistingChangeNotifier()) {
        for (int pane = 1; pane <= 2; ++pane) {
            if (Browsers[pane] != nullptr) notifier->UnregisterControlWatch(Browsers[pane]);
        }
    }
}
