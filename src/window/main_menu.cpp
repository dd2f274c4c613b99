// The menu bar (File, Options, Help) and the tool bars' visibility and lock: the ticks of
// Options > Toolbars follow the tool bars' real visibility, and a locked window keeps its tool
// bars where they are.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <tuple>

#include "app/app_manager.h"
#include "app/web_site.h"
#include "config/prefs_store.h"
#include "config/settings_store.h"
#include "dialogs/about_dialog.h"
#include "dialogs/customize_hotkeys.h"
#include "dialogs/customize_preferences.h"
#include "dialogs/customize_settings.h"
#include "platform/framework/application.h"
#include "platform/shell/web_page.h"
#include "window/main_form.h"

QToolBar* Toolbars[9] = {};

void TForm1::MakeMainMenu() {
    QToolBar* const bars[] = {MainMenuToolbar, FilterToolbar, PathToolbar, ButtonsToolbar,
                              FavoritesToolbar, LayoutsToolbar, DrivesToolbar, LauncherToolbar};
    for (int tag = 1; tag <= 8; ++tag) Toolbars[tag] = bars[tag - 1];

    FileMenu.Items.AddAction(*Actions.Find("ApplicationClose"));
    HotKeysMenuItem = &OptionsMenu.Items.Add("Hotkeys");
    HotKeysMenuItem->OnClick = [this](TMenuItem*) { HotKeysMenuItemClick(); };
    SettingsMenuItem = &OptionsMenu.Items.Add("Switches");
    SettingsMenuItem->OnClick = [this](TMenuItem*) { SettingsMenuItemClick(); };
    PreferencesMenuItem = &OptionsMenu.Items.Add("Preferences");
    PreferencesMenuItem->OnClick = [this](TMenuItem*) { PreferencesMenuItemClick(); };
    ViewMenuItem = &OptionsMenu.Items.Add("Toolbars");
    const std::pair<const char*, bool> toolbarItems[] = {{"Main Menu", true}, {"Filter", true},  {"Explorer Box", true},
                                                         {"Buttons", true},   {"Favorites", true}, {"Layouts", true},
                                                         {"Drives", false},   {"Quick Launch", false}};
    for (int tag = 1; tag <= 8; ++tag) {
        TMenuItem& item = ViewMenuItem->Add(toolbarItems[tag - 1].first);
        item.Tag = tag;
        item.Checked = toolbarItems[tag - 1].second;
        item.OnClick = [this](TMenuItem* sender) { ToggleToolbarClick(sender); };
        ToggleItems[tag] = &item;
    }
    ToggleItems[1]->Visible = false;  // the menu bar itself cannot be hidden
    LockToolbars = &ViewMenuItem->Add("Lock Toolbars");
    LockToolbars->OnClick = [this](TMenuItem*) { LockToolbarsClick(); };

    AboutMenuItem = &HelpMenu.Items.Add("About...");
    AboutMenuItem->OnClick = [this](TMenuItem*) { AboutMenuItemClick(); };
    HelpMenuItem = &HelpMenu.Items.Add("Online Help");
    HelpMenuItem->OnClick = [this](TMenuItem*) { HelpMenuItemClick(); };
    HelpMenu.Items.AddAction(*Actions.Find("CheckForUpdate"));

    // A menu bar of Qt's own, so that the three menus act as one bar: the pointer and the arrow
    // keys move between open menus, Alt with the underlined letter opens one (unless a command has
    // that key) and Esc closes them. Inside the tool bar it docks like any other bar; it stays in
    // the window even where the desktop would take menu bars into a bar of its own.
    auto* menuBar = new QMenuBar(MainMenuToolbar);
    menuBar->setObjectName(QStringLiteral("MainMenuBar"));
    menuBar->setNativeMenuBar(false);
    for (auto [caption, name, menu] : {std::tuple{"&File", "FileMenu", &FileMenu},
                                       std::tuple{"&Options", "OptionsMenu", &OptionsMenu},
                                       std::tuple{"&Help", "HelpMenu", &HelpMenu}}) {
        QMenu* shown = menuBar->addMenu(QString::fromLatin1(caption));
        shown->setObjectName(QString::fromLatin1(name));
        // Named for the window list of the desktop and for assistive tools, as the menu's caption.
        shown->setWindowTitle(shown->title().remove(QLatin1Char('&')));
        FillOnShow(*shown, *menu);
    }
    MainMenuToolbar->addWidget(menuBar);
}

int TForm1::TagOf(const QToolBar* toolbar) const {
    for (int tag = 1; tag <= 8; ++tag) {
        if (Toolbars[tag] == toolbar) return tag;
    }
    return 0;
}

void TForm1::ToggleToolbarClick(TMenuItem* item) {
    QToolBar* bar = Toolbars[item->Tag];
    bar->setVisible(!bar->isVisibleTo(this));
    item->Checked = bar->isVisibleTo(this);
    AppManager->RealignSideToolbars();
}

void TForm1::ToolbarClose(QToolBar* toolbar) {
    const int tag = TagOf(toolbar);
    if (tag >= 2) ToggleItems[tag]->Checked = false;
}

void TForm1::LockToolbarsClick() {
    LockToolbars->Checked = !LockToolbars->Checked;
    for (int tag = 1; tag <= 8; ++tag) Toolbars[tag]->setMovable(!LockToolbars->Checked);
}

void TForm1::HotKeysMenuItemClick() {
    TCustomizeHotkeys dialog(this);
    dialog.FillList(Actions);
    ShowOwnedDialog(dialog);
}

void TForm1::SettingsMenuItemClick() {
    TCustomizeSettings dialog(this);
    dialog.FillList(*Settings);
    ShowOwnedDialog(dialog);
}

void TForm1::PreferencesMenuItemClick() {
    TCustomizePreferences dialog(this);
    dialog.Init(*Prefs, *LayoutsList, *TabSet);
    ShowOwnedDialog(dialog);
}

void TForm1::AboutMenuItemClick() {
    TAboutDialog dialog(this, WebSiteAddress());
    ShowOwnedDialog(dialog);
}

// The program's dialogs are owned by the window, modal, and above other windows while the window
// is (AlwaysOnTop); each is freed when it closes.
void TForm1::ShowOwnedDialog(QDialog& dialog) {
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, Settings->GetValue("AlwaysOnTop"));
    ExecModal(dialog);
}

void TForm1::HelpMenuItemClick() { OpenWebPage(WebSitePage("/kivroWare/node/15")); }

void TForm1::CheckForUpdateExecute() { AppManager->CheckForUpdate(); }

void TForm1::KeepOneLineDocks() { oneLineAreas_->Apply(); }

void TForm1::ShowToolbarTicks() {
    for (int tag = 2; tag <= 8; ++tag) ToggleItems[tag]->Checked = Toolbars[tag]->isVisibleTo(this);
}
