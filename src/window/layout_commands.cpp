// The layouts and favourites tool bars: save the tab set or the selected tab under the name typed
// in the list, open a stored one by picking it or by Enter, delete one after asking.

#include <QComboBox>
#include <algorithm>

#include "app/app_manager.h"
#include "config/layout_store.h"
#include "config/prefs_store.h"
#include "config/settings_store.h"
#include "platform/framework/application.h"
#include "platform/framework/message_box.h"
#include "platform/text/format.h"
#include "platform/text/utf8.h"
#include "window/list_key_filter.h"
#include "window/main_form.h"
#include "window/sorted_box.h"

namespace {

// Returns the box's current text, whether typed or picked. Each command here returns at once when
// it is empty.
std::string NameIn(const QComboBox* box) { return box->currentText().toStdString(); }

// When the ConfirmDelete setting is off, deletion goes ahead without a question. Otherwise the
// name, with control characters escaped, fills the %s of the question, and only Yes lets it
// proceed.
bool ConfirmDelete(const char* question, const std::string& name) {
    if (!Settings->GetValue("ConfirmDelete")) return true;
    return MessageDlg(Format(question, {utf8::WithControlsEscaped(name)}), mtInformation, mbYes | mbNo) == mrYes;
}

}  // namespace

// NoInsert keeps a typed name out of the list until a store succeeds and AddSorted adds it. A pick
// from the drop-down arrives through activated, and Enter arrives through the key filter's release
// handler.
void TForm1::MakeLayoutCommands() {
    for (QComboBox* box : {LayoutsList, FavoritesList}) {
        box->setCompleter(nullptr);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setFocusPolicy(Qt::ClickFocus);
    }
    connect(LayoutsList, &QComboBox::activated, this, [this] { GuardedCall([this] { LayoutsListSelect(); }); });
    connect(FavoritesList, &QComboBox::activated, this, [this] { GuardedCall([this] { FavoritesListSelect(); }); });
    new ListKeyFilter(LayoutsList, [this](QObject* sender, int& key, TShiftState shift) {
        LayoutsListKeyUp(sender, key, shift);
    });
    new ListKeyFilter(FavoritesList, [this](QObject* sender, int& key, TShiftState shift) {
        FavoritesListKeyUp(sender, key, shift);
    });
}

void TForm1::LayoutsListSelect() {
    const std::string name = NameIn(LayoutsList);
    if (name.empty()) return;
    // The layout is recorded as last active only when LoadLayout reports success.
    if (Layouts->LoadLayout(LayoutsFile, name, TabSet)) Settings->SetLastActive(name);
}

void TForm1::LayoutsListKeyUp(QObject*, int& key, TShiftState) {
    if (key == 13) LayoutsListSelect();
}

void TForm1::FavoritesListSelect() {
    const std::string name = NameIn(FavoritesList);
    if (name.empty()) return;
    // The opened favourite is taken to be the last tab, so that tab is activated.
    if (Favorites->OpenFavorite(FavoritesFile, name, TabSet)) TabSet->ActivateTab(TabSet->TabCount() - 1);
}

void TForm1::FavoritesListKeyUp(QObject*, int& key, TShiftState) {
    if (key == 13) FavoritesListSelect();
}

// A layout that could not be stored raises, so it is neither listed nor recorded as last active.
void TForm1::SaveLayoutExecute() {
    const std::string name = NameIn(LayoutsList);
    if (name.empty()) return;
    // A false return leaves the list as it is but still records the name as last active.
    if (Layouts->StoreLayout(LayoutsFile, name, TabSet)) AddSorted(LayoutsList, LayoutsList->currentText());
    Settings->SetLastActive(name);
}

void TForm1::AddToFavoritesExecute() {
    const std::string name = NameIn(FavoritesList);
    if (name.empty()) return;
    if (Favorites->StoreFavorite(FavoritesFile, name, TabSet)) AddSorted(FavoritesList, FavoritesList->currentText());
}

void TForm1::DeleteLayoutExecute() {
    const std::string name = NameIn(LayoutsList);
    if (name.empty()) return;
    if (!ConfirmDelete("Are you sure you want to delete the layout '%s'?", name)) return;
    // The default layout preference is cleared only when it names the layout just removed, so the
    // next start does not look for it.
    Layouts->RemoveLayout(LayoutsFile, name);
    // Only the exact name: a default differing in letter case stays until the next start finds it.
    if (Prefs != nullptr && PrefText(Prefs->GetValue("DefaultLayout")) == name) {
        Prefs->SetValue("DefaultLayout", std::string());
    }
    // The typed name is cleared first, then the list is rebuilt from the file, so it shows only
    // the names still stored.
    LayoutsList->clearEditText();
    FillLayoutsList();
}

void TForm1::DeleteFavoriteExecute() {
    const std::string name = NameIn(FavoritesList);
    if (name.empty()) return;
    if (!ConfirmDelete("Are you sure you want to delete the favorite '%s'?", name)) return;
    Favorites->RemoveFavorite(FavoritesFile, name);
    FavoritesList->clearEditText();
    FillFavoritesList();
}

// Rebuilds the whole list, sorted, from the names the layouts file holds.
void TForm1::FillLayoutsList() { FillSorted(LayoutsList, Layouts->LoadNames(LayoutsFile)); }

void TForm1::FillFavoritesList() { FillSorted(FavoritesList, Favorites->LoadNames(FavoritesFile)); }
