#include "app/app_manager.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QToolBar>
#include <QWindow>
#include <functional>
#include <QFileInfo>
#include <QIcon>
#include <QToolButton>
#include <QPalette>
#include <QStringList>
#include <QStandardPaths>

#include "app/command_line.h"
#include "app/group_by_menu.h"
#include "config/data_folder.h"
#include "config/filter_history.h"
#include "config/hotkeys_file.h"
#include "config/layout_store.h"
#include "config/prefs_store.h"
#include "config/settings_store.h"
#include "config/stored_value.h"
#include "config/xml/xml_file.h"
#include "platform/docking/toolbar_positions.h"
#include "platform/framework/application.h"
#include "platform/framework/data_file_reader.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/message_box.h"
#include "platform/framework/save_file.h"
#include "platform/shell/change_notifier.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"
#include "platform/trace/trace.h"
#include "window/main_form.h"
#include "window/mask_info.h"
#include "window/sorted_box.h"
#include "window/status_info.h"
#include "window/tray_icon.h"

TAppManager* AppManager = nullptr;
std::string DataDir;
std::string LayoutsFile, SettingsFile, PrefsFile, FavoritesFile, HotkeysFile, FiltersFile, ToolbarsFile, LauncherFile;
std::string StatesFile[3];

namespace {

constexpr const char* kCaption = "kivroFile (v2.1.2)";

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

constexpr int kViewStateVersion = 4;

bool HaveDataFolder() { return !DataDir.empty(); }

// Every file the program saves in the data folder, the update check's version file included.
std::vector<std::string> SavedDataFiles() {
    return {LayoutsFile,  SettingsFile,  PrefsFile,     FavoritesFile, HotkeysFile,           FiltersFile,
            ToolbarsFile, StatesFile[1], StatesFile[2], LauncherFile,  DataDir + UpdateFileName};
}

// Runs one step of a load or a save; an error it raises is kept for one message at the end and
// the next step still runs.
void Collect(std::vector<std::string>& problems, const std::function<void()>& step) {
    try {
        step();
    } catch (const EAbort&) {
    } catch (const std::exception& error) {
        problems.push_back(error.what());
    }
}

// One file's part of the exit save; a file the start-up told would be left as it is, and that still
// cannot be replaced, is passed over without a second message.
void CollectSave(std::vector<std::string>& problems, const std::string& fileName, const std::function<void()>& step) {
    if (!ToldLeftAsItIs(fileName)) Collect(problems, step);
}

// Keeps the file before the exit save replaces it, and ends the last line with where; or with
// why the save leaves it as it is.
void KeepAndTell(std::vector<std::string>& lines, const std::string& fileName, std::string_view joint = {}) {
    const std::string note = UnusableFileNote(fileName);
    if (!note.empty()) lines.back() += std::string(joint) + note;
}

// The same for the load of one data file: a file that could not be loaded is also kept before the
// exit save replaces it, and the message says where.
void CollectLoad(std::vector<std::string>& problems, const std::string& fileName, const std::function<void()>& step) {
    const std::size_t before = problems.size();
    Collect(problems, step);
    if (problems.size() != before) KeepAndTell(problems, fileName);
}

// An XML data file that cannot be used as it is: told, and kept before it is replaced (or left).
void CheckXmlFile(std::vector<std::string>& problems, const std::string& fileName, std::string_view rootName) {
    const std::string problem = XmlDataFileProblem(fileName, rootName);
    if (!problem.empty()) problems.push_back(UnreadableFileLine(fileName, problem, {}) + UnusableFileNote(fileName));
}

// The new tab on the empty strip was selected as it came, so nothing sent the active pane to its
// folder: it goes there now, or the tab follows the pane when the folder is gone.
void ShowStartTabFolder(TForm1& form) { form.ShowSelectedTabFolder(); }

// The folder named on the command line: a second tab that the active pane shows.
void OpenCommandLineFolder(TForm1& form) {
    const std::optional<std::string> argument = FirstArgument();
    if (!argument) return;
    form.SpawnNewTabExecute();
    if (const std::optional<std::string> folder = FolderOfArgument(*argument, WorkingFolder())) {
        form.PathBox->SetPath(*folder);
    }
}

std::string ProblemsMessage(const std::vector<std::string>& problems) {
    std::string message;
    for (const std::string& problem : problems) message += (message.empty() ? "" : "\n") + problem;
    return message;
}

// One message for everything the load could not use: values first, then whole files.
std::string LoadMessage(const std::vector<std::string>& values, const std::vector<std::string>& files) {
    std::string message = ReplacedValuesMessage(values);
    if (!files.empty()) {
        if (!message.empty()) message += "\n\n";
        message += ProblemsMessage(files);
    }
    return message;
}

}  // namespace

void TAppManager::Init() {
    trace::Clear();
    Starting = true;
    loaded_ = false;
    SetDataFiles();
    // A session that ended while a box was open stops the start-up here (and at each later box).
    if (Form1->SessionEndAsked()) return;
    if (HaveDataFolder()) RemoveInterruptedSaves(SavedDataFiles());
    UpdateClosing = false;
    Form1->setWindowTitle(QString::fromLatin1(kCaption));
    if (Application != nullptr) Application->OnMinimize = [] {
        if (Form1 != nullptr) Form1->MinimizeToTrayExecute();
    };
    // Made anew for each window: it holds the window's labels. Never freed while the program runs.
    static std::unique_ptr<TStatusInfo> statusInfo;
    statusInfo = std::make_unique<TStatusInfo>(Form1->AppStatusBar, Form1->SpTBXLabelItem3, Form1->SpTBXLabelItem2,
                                               Form1->SpTBXLabelItem1);
    StatusInfo = statusInfo.get();

    static std::unique_ptr<TMaskInfo> maskInfo;  // lives to the end of the program
    maskInfo = std::make_unique<TMaskInfo>(Form1->FilterBox);
    MaskInfo = maskInfo.get();

    Browsers[1] = Form1->Browser1;
    Browsers[2] = Form1->Browser2;
    Form1->Browser1->SetActive(true);
    Form1->Browser2->SetActive(true);
    Form1->Browser1->SetOptions(Form1->Browser1->Options() | eloPerFolderStorage);
    Form1->Browser2->SetOptions(Form1->Browser1->Options());
    GlobalChangeNotifier().ChangeDispatchDelay = 250;

    static TKivroSettings settings;  // lives to the end of the program
    Settings = &settings;
    static TKivroPrefs prefs;
    Prefs = &prefs;
    if (HaveDataFolder()) {
        GuardedCall([] { Settings->Init(SettingsFile); });
        GuardedCall([] { Prefs->Init(PrefsFile); });
    }
    if (Form1->SessionEndAsked()) return;

    SetupButtons();
    // Both panes start unfiltered; pane 1 is the active one from here on.
    ActiveBrowserIdx = 2;
    MaskInfo->ApplyMask({}, false);
    ActiveBrowserIdx = 1;
    MaskInfo->ApplyMask({}, false);
    GlobalChangeNotifier().RegisterControlWatch(Form1->Browser1);
    GlobalChangeNotifier().RegisterControlWatch(Form1->Browser2);
    TabSpawned = false;
    Starting = false;
    LoadAll();
    if (Form1->SessionEndAsked()) return;
    MakeTrayIcon();
}

void MakeTrayIcon() {
    static TTrayIcon trayIcon;  // lives to the end of the program
    trayIcon = TTrayIcon();
    TrayIcon = &trayIcon;
    TrayIcon->InitIcon();
}

void TAppManager::SetupButtons() {
    const std::pair<QToolButton*, int> buttons[] = {
        {Form1->upDirBitBtn, 16},         {Form1->goBackBitBtn, 2},          {Form1->goForwardBitBtn, 0},
        {Form1->spawnNewBitBtn, 18},      {Form1->ViewBitBtn, 6},            {Form1->SaveLayoutsBitBtn, 10},
        {Form1->SaveFavoritesBitBtn, 8},  {Form1->DeleteLayoutBitBtn, 14},   {Form1->DeleteFavoriteBitBtn, 12},
        {Form1->ApplyFilterBitBtn, 4},
    };
    for (const auto& [button, imageIndex] : buttons) SetButtonImage(*button, Form1->TinyImages, imageIndex);
    // The status bar's button has no hover image: the image after its own is the tray icon.
    Form1->DosPromptBitBtn->setIcon(QIcon(Form1->TinyImages.Image(21)));
    Form1->DosPromptBitBtn->setText(QString());
    Form1->PathToolbarCaption->setIcon(QIcon(Form1->TinyImages.Image(20)));
}

void TAppManager::RealignSideToolbars() {
    Form1->ToolbarDockChanged(Form1->DrivesToolbar);
    Form1->ToolbarDockChanged(Form1->LauncherToolbar);
}

// Only the window system is told: changing the widget's flags would re-create the native window,
// which hides it and lets the window manager place it anew.
void TAppManager::SetAlwaysOnTop(bool onTop) {
    TForm1& form = *Form1;
    Qt::WindowFlags flags = form.windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    QWindow* native = form.windowHandle();
    if (native == nullptr) {
        form.setWindowFlags(flags);  // nothing shown yet: the flag goes with the first showing
        return;
    }
    const QRect geometry = form.geometry();
    form.overrideWindowFlags(flags);
    native->setFlags(flags);
    if (form.geometry() != geometry) form.setGeometry(geometry);
}

void TAppManager::BuildGroupByMenu() {
    TVirtualExplorerEasyListview* pane = Browsers[ActiveBrowserIdx];
    if (pane == nullptr) return;
    std::vector<TGroupByColumn> columns;
    for (TEasyColumn column = pane->FirstVisibleColumn(); column && columns.size() < 10;
         column = pane->NextVisibleColumn(column)) {
        columns.push_back({column.Caption(), column.Index()});
    }
    FillGroupByItems(GroupByItems, *Form1->GroupByNone, columns, pane->Grouped(), pane->GroupingColumn());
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
    MouseDownY = pane != nullptr && pane->View() == elsReport ? y - pane->HeaderHeight() : y;
}

bool TAppManager::TakeTabSpawned() {
    const bool spawned = TabSpawned;
    TabSpawned = false;
    return spawned;
}

void TAppManager::LoadAll() {
    trace::MethodScope scope("AppManager.LoadAll");
    TForm1& form = *Form1;
    std::vector<std::string> problems;
    // Before any store reads or writes them.
    if (HaveDataFolder()) {
        CheckXmlFile(problems, SettingsFile, "settings");
        CheckXmlFile(problems, PrefsFile, "preferences");
        CheckXmlFile(problems, FavoritesFile, "favorites");
        CheckXmlFile(problems, LayoutsFile, "layouts");
        CheckXmlFile(problems, HotkeysFile, "hotkeys");
        Settings->Load(SettingsFile);
        Prefs->Load(PrefsFile);
        // A session that ended while the files were read stops here: what was read is not taken
        // as loaded, so nothing is written over them.
        if (form.SessionEndAsked()) return;
    }
    form.TabSet->SetTabPosition(Prefs->TabAlignment());
    if (form.TabSet->TabPosition() != tpTop) {
        form.Browser1->RefreshFolder();
        form.Browser2->RefreshFolder();
    }
    Layouts = new TTabLayout;
    Favorites = new TTabFavorites;
    std::vector<std::string> hotkeysReplaced;
    if (HaveDataFolder()) {
        form.FillFavoritesList();
        form.FillLayoutsList();
        if (FileExists(HotkeysFile)) hotkeysReplaced = LoadHotkeys(HotkeysFile, form.Actions);
        // The save writes the lost shortcuts as none: the file as the user wrote it is kept first.
        if (!hotkeysReplaced.empty()) KeepAndTell(hotkeysReplaced, HotkeysFile, ".");
        if (FileExists(FiltersFile)) {
            CollectLoad(problems, FiltersFile, [&] { FillSorted(form.FilterBox, LoadFilterHistory(FiltersFile)); });
        }
        for (int pane = 1; pane <= 2; ++pane) {
            if (FileExists(StatesFile[pane])) {
                CollectLoad(problems, StatesFile[pane], [&] {
                    const int damaged =
                        Browsers[pane]->ViewStateStorage().LoadViewStates(StatesFile[pane], kViewStateVersion);
                    if (damaged > 0) {
                        throw Exception(Format("%s cannot be read: it is damaged at line %d.",
                                               {utf8::WithControlsEscaped(StatesFile[pane]), damaged}));
                    }
                });
            }
        }
    }
    form.Browser1->SetColor(form.palette().color(QPalette::Base));
    form.Browser1->SetExplorerCombobox(form.PathBox);
    const std::string defaultLayout = PrefText(Prefs->GetValue("DefaultLayout"));
    if (!defaultLayout.empty()) form.LayoutsList->setEditText(QString::fromStdString(defaultLayout));
    const bool layoutOpened =
        HaveDataFolder() && Layouts->LoadLayout(LayoutsFile, form.LayoutsList->currentText().toStdString(), form.TabSet);
    if (!layoutOpened) {
        form.SpawnNewTabExecute();
        ShowStartTabFolder(form);
        OpenCommandLineFolder(form);
    }
    if (HaveDataFolder()) {
        if (FileExists(LauncherFile)) {
            CollectLoad(problems, LauncherFile, [] { Form1->Launcher->LoadButtonsFromFile(LauncherFile); });
        }
        if (FileExists(ToolbarsFile)) {
            CollectLoad(problems, ToolbarsFile, [&] { LoadToolbarPositionsFromIni(form, ToolbarsFile, ""); });
            form.KeepOneLineDocks();
        }
    }
    form.ShowToolbarTicks();

    std::vector<std::string> replaced = Settings->ReplacedValues();
    replaced.insert(replaced.end(), Prefs->ReplacedValues().begin(), Prefs->ReplacedValues().end());
    replaced.insert(replaced.end(), hotkeysReplaced.begin(), hotkeysReplaced.end());
    loaded_ = true;
    const std::string message = LoadMessage(replaced, problems);
    // Nobody is left to read it once the session ends; the unreadable files are kept all the same.
    if (!message.empty() && !form.SessionEndAsked()) ShowMessage(message);
}

// Each file is saved on its own: one that cannot be written is reported once, with the others
// that failed, and the rest are still written; the window still closes.
void TAppManager::SaveAll() {
    trace::MethodScope scope("AppManager.SaveAll");
    if (!HaveDataFolder()) return;  // running with defaults in memory
    TForm1& form = *Form1;
    std::vector<std::string> problems;
    CollectSave(problems, SettingsFile, [] { Settings->Save(SettingsFile); });
    CollectSave(problems, PrefsFile, [] { Prefs->Save(PrefsFile); });
    CollectSave(problems, ToolbarsFile, [&] { SaveToolbarPositionsToIni(form, ToolbarsFile, ""); });
    CollectSave(problems, HotkeysFile, [&] { SaveHotkeys(HotkeysFile, form.Actions); });
    // An empty list leaves the file as it is: a history cleared by mistake comes back at the next
    // start.
    if (const std::vector<std::string> filters = ItemsOf(form.FilterBox); !filters.empty()) {
        CollectSave(problems, FiltersFile, [&] { SaveFilterHistory(FiltersFile, filters); });
    }
    form.Browser1->StoreFolderViewState();
    form.Browser2->StoreFolderViewState();
    for (int pane = 1; pane <= 2; ++pane) {
        CollectSave(problems, StatesFile[pane],
                    [&] { Browsers[pane]->ViewStateStorage().SaveViewStates(StatesFile[pane], kViewStateVersion); });
    }
    CollectSave(problems, LauncherFile, [] { Form1->Launcher->SaveButtonsToFile(LauncherFile); });
    // The files written only when the user changes them, and an empty filter history: one found
    // damaged is set aside now, as its message said, rather than told again at every start.
    for (const std::string& file : {LayoutsFile, FavoritesFile, FiltersFile}) {
        CollectSave(problems, file, [&] { SetAsideWhenMarked(file); });
    }
    const std::string message = problems.empty() ? std::string() : ProblemsMessage(problems);
    // A close saves twice (asked, then closing): the same failures are told once.
    if (!message.empty() && message != lastSaveProblems_) ShowMessage(message);
    lastSaveProblems_ = message;
}

void TAppManager::Cleanup() {
    if (TChangeNotifier* notifier = ExistingChangeNotifier()) {
        for (int pane = 1; pane <= 2; ++pane) {
            if (Browsers[pane] != nullptr) notifier->UnregisterControlWatch(Browsers[pane]);
        }
    }
    Browsers[1] = Browsers[2] = nullptr;
    for (QToolBar*& toolbar : Toolbars) toolbar = nullptr;
    if (Layouts != nullptr) Layouts->Release();
    Layouts = nullptr;
    delete Favorites;
    Favorites = nullptr;
    if (TrayIcon != nullptr) TrayIcon->Cleanup();
}
