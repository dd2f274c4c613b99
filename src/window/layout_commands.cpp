// The layouts and favourites tool bars: save the tab set or the selected tab under the name typed
// in the list, open a stored one by picking it or by Enter, delete one after asking.

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <functional>

#include "config/app_manager.h"
#include "config/layout_store.h"
#include "config/prefs_store.h"
#include "platform/framework/application.h"
#include "platform/framework/message_box.h"
#include "platform/text/format.h"
#include "window/main_form.h"
#include "window/sorted_box.h"

namespace {

// Hands the key releases of a list's edit field to its handler. Enter presses are swallowed, so
// that the list neither adds the typed text nor picks an entry by itself.
class ListKeyFilter : public QObject {
public:
    using Handler = std::function<void(QObject* sender, int& key, TShiftState shift)>;

    ListKeyFilter(QComboBox* box, Handler handler) : QObject(box), box_(box), handler_(std::move(handler)) {
        box->lineEdit()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress) return KeyCodeOf(keyEvent) == 13;
        if (keyEvent->isAutoRepeat()) return false;
        int key = KeyCodeOf(keyEvent);
        const TShiftState shift = ShiftStateOf(keyEvent->modifiers());
        GuardedCall([&] { handler_(box_, key, shift); });
        return false;
    }

private:
    QComboBox* box_;
    Handler handler_;
};

std::string NameIn(const QComboBox* box) { return box->currentText().toStdString(); }

bool ConfirmDelete(const char* question, const std::string& name) {
    if (!Settings->GetValue("ConfirmDelete")) return true;
    return MessageDlg(Format(question, {name}), mtInformation, mbYes | mbNo) == mrYes;
}

}  // namespace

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
    if (Layouts->LoadLayout(LayoutsFile, name, TabSet)) Settings->SetLastActive(name);
}

void TForm1::LayoutsListKeyUp(QObject*, int& key, TShiftState) {
    if (key == 13) LayoutsListSelect();
}

void TForm1::FavoritesListSelect() {
    const std::string name = NameIn(FavoritesList);
    if (name.empty()) return;
    if (Favorites->OpenFavorite(FavoritesFile, name, TabSet)) TabSet->ActivateTab(TabSet->TabCount() - 1);
}

void TForm1::FavoritesListKeyUp(QObject*, int& key, TShiftState) {
    if (key == 13) FavoritesListSelect();
}

// A layout that could not be stored raises, so it is neither listed nor recorded as last active.
void TForm1::SaveLayoutExecute() {
    const std::string name = NameIn(LayoutsList);
    if (name.empty()) return;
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
    Layouts->RemoveLayout(LayoutsFile, name);
    // Only the exact name: a default differing in letter case stays until the next start finds it.
    if (Prefs != nullptr && PrefText(Prefs->GetValue("DefaultLayout")) == name) {
        Prefs->SetValue("DefaultLayout", std::string());
    }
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

void TForm1::FillLayoutsList() { FillSorted(LayoutsList, Layouts->LoadNames(LayoutsFile)); }

void TForm1::FillFavoritesList() { FillSorted(FavoritesList, Favorites->LoadNames(FavoritesFile)); }
