#include "config/settings_store.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>

#include "app/app_manager.h"
#include "config/stored_value.h"
#include "config/xml/xml_file.h"
#include "platform/framework/message_box.h"
#include "platform/text/ascii.h"
#include "window/main_form.h"
#include "window/tray_icon.h"

namespace {

constexpr const char* kRootName = "settings";

const char* BooleanText(bool value) { return value ? "True" : "False"; }

TKivroSetting NotFoundRow() { return TKivroSetting{"not found", {}, false, false, {}}; }

// The right pane's panel gets its width from the splitter, which can only divide a width it has:
// before the window is first laid out, and while the panel is hidden, the wanted width waits here
// and is given as soon as the splitter lays out both panels.
class PendingRightFrameWidth : public QObject {
public:
    static constexpr const char* kName = "PendingRightFrameWidth";

    PendingRightFrameWidth(QSplitter& split, QWidget& right, int width)
        : QObject(&split), split_(split), right_(right), width_(width) {
        setObjectName(QString::fromLatin1(kName));
        split_.installEventFilter(this);
    }

    static PendingRightFrameWidth* Of(const QSplitter& split) {
        return dynamic_cast<PendingRightFrameWidth*>(
            split.findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly));
    }

    int Width() const { return width_; }
    void SetWidth(int width) { width_ = width; }

    // Gives the width when the splitter can; afterwards this object is gone.
    void TryToGive() {
        if (!split_.isVisible() || !right_.isVisibleTo(&split_) || split_.width() <= 0) return;
        const int available = split_.contentsRect().width() - split_.handleWidth();
        const int right = std::min(width_, std::max(available, 0));
        split_.setSizes({std::max(available - right, 0), right});
        split_.removeEventFilter(this);
        deleteLater();
        setObjectName({});
    }

    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::LayoutRequest) TryToGive();
        return false;
    }

private:
    QSplitter& split_;
    QWidget& right_;
    int width_;
};

int RightFrameWidth(const TForm1& form) {
    if (const PendingRightFrameWidth* pending = PendingRightFrameWidth::Of(*form.Split)) return pending->Width();
    const QList<int> sizes = form.Split->sizes();
    if (form.RightFrame->isVisibleTo(form.Split) && sizes.size() == 2 && sizes[1] > 0) return sizes[1];
    return form.RightFrame->width();
}

void SetRightFrameWidth(TForm1& form, int width) {
    width = std::max(width, 0);
    PendingRightFrameWidth* pending = PendingRightFrameWidth::Of(*form.Split);
    if (pending != nullptr) {
        pending->SetWidth(width);
    } else {
        pending = new PendingRightFrameWidth(*form.Split, *form.RightFrame, width);
    }
    pending->TryToGive();
}

// The stored width and height are the window's outer size, frame included. The frame is known only
// once the window is on screen (and with a window manager, only after it framed the window), so
// the outer size waits here and the inside is sized to fit it as soon as the frame is there.
class PendingFrameSize : public QObject {
public:
    static constexpr const char* kName = "PendingFrameSize";

    explicit PendingFrameSize(QWidget& window) : QObject(&window), window_(window), size_(FrameSize(window)) {
        setObjectName(QString::fromLatin1(kName));
        window_.installEventFilter(this);
    }

    static PendingFrameSize& Of(QWidget& window) {
        if (auto* pending = dynamic_cast<PendingFrameSize*>(
                window.findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly))) {
            return *pending;
        }
        return *new PendingFrameSize(window);
    }

    static QSize FrameSize(const QWidget& window) { return window.frameGeometry().size(); }

    void SetWidth(int width) { size_.setWidth(width); Give(); }
    void SetHeight(int height) { size_.setHeight(height); Give(); }

    bool eventFilter(QObject*, QEvent* event) override {
        // A window manager that frames the window moves it; a resize by the user must not be undone.
        if (event->type() == QEvent::Show || event->type() == QEvent::Move) Give();
        return false;
    }

private:
    // Sizes the inside so that inside and frame make the wanted size; once a frame was seen, the
    // work is done. Without any frame (no window manager) outer and inner size are one.
    void Give() {
        const QSize frame = FrameSize(window_) - window_.size();
        const QSize inside = size_ - frame;
        if (frame.width() > 0 || frame.height() > 0) {
            window_.removeEventFilter(this);
            setObjectName({});
            deleteLater();
        }
        if (window_.size() != inside) window_.resize(inside);
    }

    QWidget& window_;
    QSize size_;
};

void MoveLeft(TForm1& form, int left) { form.move(left, form.y()); }
void MoveTop(TForm1& form, int top) { form.move(form.x(), top); }
void ResizeWidth(TForm1& form, int width) { PendingFrameSize::Of(form).SetWidth(width); }
void ResizeHeight(TForm1& form, int height) { PendingFrameSize::Of(form).SetHeight(height); }
void SetPathBoxWidth(TForm1& form, int width) { SetToolbarBoxWidth(*form.PathBox, width); }
void SetFilterBoxWidth(TForm1& form, int width) { SetToolbarBoxWidth(*form.FilterBox, width); }
void SetLayoutsListWidth(TForm1& form, int width) { SetToolbarBoxWidth(*form.LayoutsList, width); }
void SetFavoritesListWidth(TForm1& form, int width) { SetToolbarBoxWidth(*form.FavoritesList, width); }

struct ScreenPosAttribute {
    const char* name;
    int TWindowPlacement::*field;
    void (*push)(TForm1&, int);
};

// In the order the file holds them and the window takes them.
constexpr ScreenPosAttribute kScreenPosAttributes[] = {
    {"left", &TWindowPlacement::Left, MoveLeft},
    {"top", &TWindowPlacement::Top, MoveTop},
    {"width", &TWindowPlacement::Width, ResizeWidth},
    {"height", &TWindowPlacement::Height, ResizeHeight},
    {"splitter", &TWindowPlacement::Splitter, SetRightFrameWidth},
    {"pathtoolbar", &TWindowPlacement::PathToolbar, SetPathBoxWidth},
    {"filterbar", &TWindowPlacement::FilterBar, SetFilterBoxWidth},
    {"layoutsbar", &TWindowPlacement::LayoutsBar, SetLayoutsListWidth},
    {"favoritesbar", &TWindowPlacement::FavoritesBar, SetFavoritesListWidth},
};

TWindowPlacement PlacementOfWindow(const TForm1& form, bool locked) {
    TWindowPlacement placement;
    placement.Left = form.x();
    placement.Top = form.y();
    placement.Width = PendingFrameSize::FrameSize(form).width();
    placement.Height = PendingFrameSize::FrameSize(form).height();
    placement.Splitter = RightFrameWidth(form);
    placement.PathToolbar = ToolbarBoxWidth(*form.PathBox);
    placement.FilterBar = ToolbarBoxWidth(*form.FilterBox);
    placement.LayoutsBar = ToolbarBoxWidth(*form.LayoutsList);
    placement.FavoritesBar = ToolbarBoxWidth(*form.FavoritesList);
    placement.Locked = locked;
    placement.FontSize1 = form.Browser1->FontSize();
    placement.FontSize2 = form.Browser2->FontSize();
    return placement;
}

// A stored frame, as wide as a damaged or hand-edited file can make it: sums of its ints must not
// overflow.
struct FrameRect {
    std::int64_t left, top, width, height;
};

// Window managers draw title bars of about this height; the frame is not known before the window is
// shown, and the placement is applied before that.
constexpr std::int64_t kTitleBarHeight = 24;
// Enough of the title bar to take hold of with the mouse.
constexpr std::int64_t kTitleBarGrip = 100;

std::int64_t Overlap(std::int64_t first, std::int64_t size, std::int64_t otherFirst, std::int64_t otherSize) {
    return std::max<std::int64_t>(0, std::min(first + size, otherFirst + otherSize) - std::max(first, otherFirst));
}

bool TitleBarReachable(const FrameRect& frame, const QRect& area) {
    return frame.top >= area.top() && frame.top + kTitleBarHeight <= std::int64_t{area.top()} + area.height() &&
           Overlap(frame.left, frame.width, area.left(), area.width()) >= std::min(kTitleBarGrip, frame.width);
}

// How far apart the frame and the area are; 0 when they meet.
std::int64_t Distance(const FrameRect& frame, const QRect& area) {
    const auto gap = [](std::int64_t first, std::int64_t size, std::int64_t otherFirst, std::int64_t otherSize) {
        return std::max<std::int64_t>({0, otherFirst - (first + size), first - (otherFirst + otherSize)});
    };
    return std::max(gap(frame.left, frame.width, area.left(), area.width()),
                    gap(frame.top, frame.height, area.top(), area.height()));
}

// The free area of the screen the window belongs on: the one where its title bar can be reached,
// else the one it covers most, else the nearest. The primary screen comes first among equals.
std::optional<QRect> LandingArea(const FrameRect& frame) {
    QList<QScreen*> screens = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary != nullptr && screens.removeOne(primary)) {
        screens.prepend(primary);
    }
    if (screens.isEmpty()) return std::nullopt;
    for (const QScreen* screen : screens) {
        if (TitleBarReachable(frame, screen->availableGeometry())) return screen->availableGeometry();
    }
    const auto covered = [&](const QRect& area) {
        return Overlap(frame.left, frame.width, area.left(), area.width()) *
               Overlap(frame.top, frame.height, area.top(), area.height());
    };
    QRect best = screens.front()->availableGeometry();
    for (const QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        if (covered(area) > covered(best) || (covered(best) == 0 && Distance(frame, area) < Distance(frame, best))) {
            best = area;
        }
    }
    return best;
}

std::int64_t Within(std::int64_t value, std::int64_t size, std::int64_t areaFirst, std::int64_t areaSize) {
    return std::max(areaFirst, std::min(value, areaFirst + areaSize - size));
}

// A stored placement is taken as it is, unless it would leave the window where the user cannot get
// hold of it: larger than the screen (window managers then push the title bar off it), or with
// the title bar outside every screen (a screen since removed, a damaged file). Such a window is
// made to fit the free area of its screen and moved whole into it.
void KeepTitleBarReachable(TWindowPlacement& placement, const QSize& minimum) {
    const FrameRect frame{placement.Left, placement.Top, std::max(placement.Width, minimum.width()),
                          std::max(placement.Height, minimum.height())};
    const std::optional<QRect> area = LandingArea(frame);
    if (!area) return;
    const std::int64_t width = std::max<std::int64_t>(std::min<std::int64_t>(frame.width, area->width()), minimum.width());
    const std::int64_t height =
        std::max<std::int64_t>(std::min<std::int64_t>(frame.height, area->height()), minimum.height());
    const bool capped = width != frame.width || height != frame.height;
    if (!capped && TitleBarReachable(frame, *area)) return;
    if (width != frame.width) placement.Width = static_cast<int>(width);
    if (height != frame.height) placement.Height = static_cast<int>(height);
    placement.Left = static_cast<int>(Within(frame.left, width, area->left(), area->width()));
    placement.Top = static_cast<int>(Within(frame.top, height, area->top(), area->height()));
}

// A first run has no position of its own yet; the primary screen's free area is where the user
// looks, and centring on the union of several screens could split the window across two.
void CentreOnScreen(TForm1& form) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QSize size = form.frameGeometry().size();
    form.move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void SetHiddenFilesShown(TVirtualExplorerEasyListview& pane, bool shown) {
    const TFileObjects objects = pane.FileObjects();
    pane.SetFileObjects(shown ? objects | foHidden : objects & ~foHidden);
}

constexpr const char* kNarrowestWidth = "narrowestToolbarBoxWidth";

}  // namespace

// A set width is the box's maximum (and its minimum too, unless it may narrow).
int ToolbarBoxWidth(const QWidget& box) {
    if (box.maximumWidth() < QWIDGETSIZE_MAX) return box.maximumWidth();
    return std::max(box.width(), box.minimumWidth());
}

void SetToolbarBoxWidth(QWidget& box, int width) {
    width = std::clamp(width, 0, QWIDGETSIZE_MAX);
    const QVariant narrowest = box.property(kNarrowestWidth);
    box.setMinimumWidth(narrowest.isValid() ? std::min(width, narrowest.toInt()) : width);
    box.setMaximumWidth(width);
    box.updateGeometry();
    // A box too wide for its toolbar's room is hidden by the toolbar, and a hidden widget's new size
    // does not ask its toolbar for a new layout: without one, the box would stay away once narrow.
    for (QWidget* holder = box.parentWidget(); holder != nullptr && !holder->isWindow(); holder = holder->parentWidget()) {
        if (holder->layout() != nullptr) holder->layout()->invalidate();
        if (qobject_cast<QToolBar*>(holder) != nullptr) break;
    }
}

void AllowNarrowerToolbarBox(QWidget& box, int narrowest) {
    box.setProperty(kNarrowestWidth, narrowest);
    SetToolbarBoxWidth(box, ToolbarBoxWidth(box));
}

TKivroSettings::TKivroSettings() { FillTable(); }

void TKivroSettings::FillTable() {
    Items.clear();
    const auto add = [this](const char* name, const char* caption, bool value, const char* description) {
        Items.push_back({name, caption, value, value, description});
    };
    add("AlwaysOnTop", "Always On Top", false,
        "Set to true, kivroFile will always appear on top of all other windows.");
    add("CloseToTray", "Close Application To Tray", false,
        "If you set this to true, the application will minimize to the tray when the close button is pressed.  "
        "Only Exit on the File menu will actually close the program.");
    add("ConfirmDelete", "Confirm Delete", true,
        "If set to true, a confirmation box will pop-up whenever you attempt to delete a Layout or Favorite.");
    add("OneInstance", "Limit To One Instance", true,
        "If you perfer to run multiple copies of kivroFile (why would you with tabs?" "?), disabling this will allow "
        "you to do so (needs restart).");
    add("ShowHiddenFiles", "Show Hidden Files", true, "Toggle the visibility of hidden files.");
    add("ShowLongPaths", "Show Long Path In Tabs", false,
        "If true, all tabs will contain the full physical path where applicable. If False, then only the currently "
        "short directory path is displayed.");
    add("ShowTaskBarButton", "Show Taskbar Button", false,
        "The application taskbar button will be visible at all times, even when minimized, when this setting is set "
        "to true. False will hide it at all times, and use a tray icon instead.");
    add("StartMinimized", "Start kivroFile Minimized", false,
        "When True, kivroFile will promptly and quietly be minimized to the taskbar tray after being started.");
    add("SwitchTabsOnDrag", "Switch Tabs When Dragging", true,
        "When set to to True, switch to a different tab by simply moving the mouse over it when in drag mode (i.e. "
        "dragging files).");
    add("DualPanes", "Use 2 Explorer Windows", true,
        "Obviously, setting this to true will enable the famed second browsing pane.  Set it to false for a more "
        "classic kivroFile look. :)");
}

void TKivroSettings::Init(const std::string& fileName) {
    LastActive.clear();
    FillTable();
    std::error_code error;
    FirstRun = !std::filesystem::exists(fileName, error);
    // The design, not the window: it has not been placed yet, and the load that follows puts the
    // design into it.
    if (FirstRun) WriteFile(fileName, TWindowPlacement{});
}

TWindowPlacement TKivroSettings::CurrentPlacement() const {
    if (Form1 == nullptr) return placement_;
    const bool locked = Form1->LockToolbars != nullptr ? Form1->LockToolbars->Checked : placement_.Locked;
    return PlacementOfWindow(*Form1, locked);
}

void TKivroSettings::Save(const std::string& fileName) { WriteFile(fileName, CurrentPlacement()); }

void TKivroSettings::WriteFile(const std::string& fileName, const TWindowPlacement& placement) const {
    const auto root = NewXmlNode(kRootName);
    for (const TKivroSetting& row : Items) AppendFieldValue(AppendChildNode(root.get(), row.Name), "value", row.Value);
    AppendFieldValue(AppendChildNode(root.get(), "lastactive"), "value", LastActive);
    TXMLNode* screenPos = AppendChildNode(root.get(), "screenpos");
    for (const ScreenPosAttribute& attribute : kScreenPosAttributes) {
        AppendFieldValue(screenPos, attribute.name, placement.*attribute.field);
    }
    AppendFieldValue(screenPos, "locked", placement.Locked);
    TXMLNode* fonts = AppendChildNode(root.get(), "fonts");
    AppendFieldValue(fonts, "fontsize1", placement.FontSize1);
    AppendFieldValue(fonts, "fontsize2", placement.FontSize2);
    SaveNodeToFile(root.get(), fileName);
}

void TKivroSettings::Load(const std::string& fileName) {
    replaced_.clear();
    const std::unique_ptr<TXMLNode> root = LoadNodeFromFile(fileName);
    if (root == nullptr || root->Name() != kRootName) return;
    for (int i = 0; i < NodeChildCount(root.get()); ++i) {
        const TXMLNode& element = *NodeChildAt(root.get(), i);
        if (const int index = Find(element.Name()); index >= 0) {
            LoadSwitch(fileName, index, element);
        } else if (element.Name() == "lastactive") {
            if (FieldIndexOf(&element, "value") >= 0) LastActive = FieldValueOf(&element, "value");
        } else if (element.Name() == "screenpos") {
            LoadScreenPos(fileName, element);
        } else if (element.Name() == "fonts") {
            LoadFonts(fileName, element);
        }
    }
}

bool TKivroSettings::ReadBoolean(const std::string& fileName, const TXMLNode& element, const char* attribute,
                                 bool& value) {
    if (FieldIndexOf(&element, attribute) < 0) return false;
    const std::string text = FieldValueOf(&element, attribute);
    if (const auto converted = BooleanOfText(text)) {
        value = *converted;
        return true;
    }
    replaced_.push_back(
        ReplacedValueLine(fileName, element.Name(), attribute, text, std::string("it stays ") + BooleanText(value)));
    return false;
}

bool TKivroSettings::ReadInteger(const std::string& fileName, const TXMLNode& element, const char* attribute,
                                 int& value) {
    if (FieldIndexOf(&element, attribute) < 0) return false;
    const std::string text = FieldValueOf(&element, attribute);
    if (const auto converted = IntegerOfText(text)) {
        value = *converted;
        return true;
    }
    replaced_.push_back(
        ReplacedValueLine(fileName, element.Name(), attribute, text, "it stays " + std::to_string(value)));
    return false;
}

void TKivroSettings::LoadSwitch(const std::string& fileName, int index, const TXMLNode& element) {
    ReadBoolean(fileName, element, "value", Items[static_cast<std::size_t>(index)].Value);
}

void TKivroSettings::LoadScreenPos(const std::string& fileName, const TXMLNode& element) {
    TWindowPlacement placement = CurrentPlacement();
    bool read[std::size(kScreenPosAttributes)] = {};
    for (std::size_t i = 0; i < std::size(kScreenPosAttributes); ++i) {
        read[i] = ReadInteger(fileName, element, kScreenPosAttributes[i].name, placement.*kScreenPosAttributes[i].field);
    }
    // Only the window is mended: the file keeps what the user wrote until the window is saved.
    const TWindowPlacement stored = placement;
    const bool placed = std::any_of(read, read + 4, [](bool was) { return was; });  // left, top, width, height
    if (placed && Form1 != nullptr) {
        const QSize frame = PendingFrameSize::FrameSize(*Form1) - Form1->size();
        KeepTitleBarReachable(placement, Form1->minimumSize() + frame);
    }
    for (std::size_t i = 0; i < std::size(kScreenPosAttributes); ++i) {
        const ScreenPosAttribute& attribute = kScreenPosAttributes[i];
        const bool mended = placement.*attribute.field != stored.*attribute.field;
        if ((read[i] || mended) && Form1 != nullptr) attribute.push(*Form1, placement.*attribute.field);
    }
    // The lock item flips its tick when clicked: it is set to the opposite first.
    if (ReadBoolean(fileName, element, "locked", placement.Locked) && Form1 != nullptr && Form1->LockToolbars != nullptr) {
        Form1->LockToolbars->Checked = !placement.Locked;
        Form1->LockToolbarsClick();
    }
    if (FirstRun && Form1 != nullptr) CentreOnScreen(*Form1);
    placement_ = Form1 != nullptr ? PlacementOfWindow(*Form1, placement.Locked) : placement;
}

void TKivroSettings::LoadFonts(const std::string& fileName, const TXMLNode& element) {
    TWindowPlacement placement = CurrentPlacement();
    if (ReadInteger(fileName, element, "fontsize1", placement.FontSize1) && Form1 != nullptr) {
        Form1->Browser1->SetFontSize(placement.FontSize1);
    }
    if (ReadInteger(fileName, element, "fontsize2", placement.FontSize2) && Form1 != nullptr) {
        Form1->Browser2->SetFontSize(placement.FontSize2);
    }
    placement_.FontSize1 = placement.FontSize1;
    placement_.FontSize2 = placement.FontSize2;
}

void TKivroSettings::Apply() {
    if (Form1 == nullptr) return;
    TForm1& form = *Form1;
    const bool longPaths = GetValue("ShowLongPaths");
    form.TabSet->SetShowLongPathsForce(longPaths);
    if (TAction* action = form.Actions.Find("ShowLongPaths")) action->Checked = longPaths;
    form.PathBox->SetTextType(longPaths ? 1 : 0);
    // The splitter's handle follows the panel it belongs to. A hidden panel has no width of its own,
    // so the width it was shown with waits for its return, and a save meanwhile stores that one. A
    // hidden pane that had the keyboard leaves it with the window itself, where the shortcuts still
    // reach the commands (the active pane is not changed).
    const bool dualPanes = GetValue("DualPanes");
    const bool hiding = !dualPanes && form.RightFrame->isVisibleTo(form.Split);
    const bool focusInPane = form.RightFrame->isAncestorOf(QApplication::focusWidget());
    const int shownWidth = RightFrameWidth(form);
    form.RightFrame->setVisible(dualPanes);
    if (hiding) SetRightFrameWidth(form, shownWidth);
    if (focusInPane && !form.RightFrame->isVisible()) form.setFocus();
    if (TrayIcon != nullptr) {
        if (GetValue("ShowTaskBarButton")) {
            TrayIcon->ShowTaskbarButton();
        } else {
            TrayIcon->HideTaskbarButton();
        }
    }
    const bool hidden = GetValue("ShowHiddenFiles");
    SetHiddenFilesShown(*form.Browser1, hidden);
    SetHiddenFilesShown(*form.Browser2, hidden);
    const bool onTop = GetValue("AlwaysOnTop");
    AppManager->SetAlwaysOnTop(onTop);
    if (TAction* action = form.Actions.Find("AlwaysOnTop")) action->Checked = onTop;
}

int TKivroSettings::Find(std::string_view name) const { return FindByName(Items, name); }

int TKivroSettings::IndexOf(std::string_view name) const {
    const int index = Find(name);
    if (index < 0) ShowMessage("invalid setting!");
    return index;
}

bool TKivroSettings::GetValue(std::string_view name) const {
    const int index = IndexOf(name);
    return index >= 0 && Items[static_cast<std::size_t>(index)].Value;
}

void TKivroSettings::SetValue(std::string_view name, bool value) {
    const int index = Find(name);
    if (index >= 0) Items[static_cast<std::size_t>(index)].Value = value;
}

TKivroSetting TKivroSettings::GetSetting(std::string_view name) const {
    const int index = Find(name);
    return index >= 0 ? Items[static_cast<std::size_t>(index)] : NotFoundRow();
}

TKivroSetting TKivroSettings::GetSettingByIndex(int index) const {
    return index >= 0 && index < Count() ? Items[static_cast<std::size_t>(index)] : NotFoundRow();
}

bool TKivroSettings::GetValueByIndex(int index) const {
    return index >= 0 && index < Count() && Items[static_cast<std::size_t>(index)].Value;
}

void TKivroSettings::SetValueByIndex(int index, bool value) {
    if (index >= 0 && index < Count()) Items[static_cast<std::size_t>(index)].Value = value;
}

bool TKivroSettings::ToggleShowLongPaths() {
    const bool value = !GetValue("ShowLongPaths");
    SetValue("ShowLongPaths", value);
    return value;
}
