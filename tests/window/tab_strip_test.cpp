#include "window/tab_strip.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QProxyStyle>
#include <QRegion>
#include <QTest>
#include <functional>
#include <vector>

#include "platform/framework/tab_update.h"
#include "platform/text/shown_text.h"
#include "support/hostile_names.h"
#include "support/painted_texts.h"
#include "support/temp_folder.h"

namespace {

constexpr const char* kComputer = "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";

// A strip with a recording change handler and tabs named by their short names.
class TabStrip : public testing::Test {
protected:
    void SetUp() override {
        strip.OnChange = [this](TTabControl* sender) {
            changes.push_back({sender, strip.LastTabIndex, strip.TabIndex()});
        };
    }

    void Add(const std::vector<std::string>& names) {
        for (const auto& name : names) strip.InternalAddTab(name, "/folders/" + name, ItemId{ItemKind::File, "/folders/" + name});
    }

    std::vector<std::string> Names() const { return strip.ShortPaths(); }
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (int i = 0; i < strip.TabCount(); ++i) captions.push_back(strip.Caption(i));
        return captions;
    }

    struct Change {
        TTabControl* sender;
        int last;
        int selected;
    };

    TDblClickTabControl strip;
    std::vector<Change> changes;
};

TEST_F(TabStrip, CaptionRuleShowsFullPathsOnlyForFileSystemAndDrivePaths) {
    const struct {
        std::string fullPath;
        bool full;
    } cases[] = {
        {"/home/user/docs", true}, {"/", true},        {"C:\\Windows", true}, {"C:", true},
        {kComputer, false},        {"\\\\server\\share", false}, {"EntireNetwork", false}, {"relative", false},
    };
    strip.SetShowLongPaths(true);
    for (const auto& c : cases) EXPECT_EQ(strip.CaptionFor("short", c.fullPath), c.full ? c.fullPath : "short") << c.fullPath;
    strip.SetShowLongPaths(false);
    for (const auto& c : cases) EXPECT_EQ(strip.CaptionFor("short", c.fullPath), "short") << c.fullPath;
}

TEST_F(TabStrip, TheFirstTabIsSelectedSilentlyAndLaterOnesLeaveTheSelection) {
    Add({"A"});
    EXPECT_EQ(strip.TabIndex(), 0);
    EXPECT_TRUE(changes.empty());
    Add({"B", "C"});
    strip.DuplicateTab(0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "A"}));
    EXPECT_EQ(strip.TabIndex(), 0);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(strip.PIDLs()[3], strip.PIDLs()[0]);

    strip.ClearAllTabs();
    EXPECT_EQ(strip.TabIndex(), -1);
    EXPECT_TRUE(strip.FullPaths().empty() && strip.PIDLs().empty() && strip.TabCount() == 0);
    Add({"X"});
    strip.ActivateTab(0);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].last, 0);  // the change rule compares the tab with itself
    EXPECT_EQ(changes[0].sender, nullptr);
}

// Each copy lands at a count where the lists must grow: the copy is made from the tab itself,
// not from where the tab was before they grew.
TEST_F(TabStrip, DuplicatingCopiesTheTabAlsoWhenTheListsMustGrow) {
    Add({"a-rather-long-folder-name-that-is-not-kept-inline"});
    for (int copies = 1; copies <= 8; ++copies) {
        strip.DuplicateTab(0);
        ASSERT_EQ(strip.TabCount(), copies + 1);
        EXPECT_EQ(strip.ShortPaths().back(), strip.ShortPaths().front());
        EXPECT_EQ(strip.FullPaths().back(), strip.FullPaths().front());
        EXPECT_EQ(strip.Caption(copies), strip.Caption(0));
    }
}

TEST_F(TabStrip, MovesTabsInAllListsAndTheMovedTabLosesTheSelection) {
    const struct {
        int from;
        int to;
        std::vector<std::string> order;
    } cases[] = {{2, 0, {"C", "A", "B"}}, {0, 2, {"B", "C", "A"}}, {1, 1, {"A", "B", "C"}}};
    for (const auto& c : cases) {
        strip.ClearAllTabs();
        Add({"A", "B", "C"});
        strip.MoveTab(c.from, c.to);
        EXPECT_EQ(Names(), c.order);
        EXPECT_EQ(Captions(), c.order);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(strip.FullPaths()[static_cast<std::size_t>(i)], "/folders/" + c.order[static_cast<std::size_t>(i)]);
    }
    strip.ClearAllTabs();
    Add({"A", "B", "C"});
    strip.SetTabIndex(1);
    strip.MoveTab(2, 0);  // another tab: B stays selected at its new place
    EXPECT_EQ(strip.Caption(strip.TabIndex()), "B");
    strip.MoveTab(2, 0);  // B itself
    EXPECT_EQ(strip.TabIndex(), -1);
}

TEST_F(TabStrip, ChangeCurrentTabRetargetsOnlyAnotherFolder) {
    strip.InternalChangeCurrentTab("X", "/x", std::nullopt);  // no tab: nothing
    Add({"A", "B"});
    strip.InternalChangeCurrentTab("A", "/folders/A", std::nullopt);
    EXPECT_EQ(strip.PIDLs()[0]->parsingName, "/folders/A");  // the same folder: untouched
    strip.InternalChangeCurrentTab("Network", "EntireNetwork", std::nullopt);
    EXPECT_EQ(strip.FullPaths()[0], "Entire Network");
    EXPECT_EQ(strip.FindTabIndex("EntireNetwork"), -1);
    strip.InternalChangeCurrentTab("Network", "EntireNetwork", std::nullopt);  // rewrites again
    EXPECT_EQ(strip.ShortPaths()[0], "Network");
    EXPECT_TRUE(changes.empty());
}

TEST_F(TabStrip, ActivateTabWrapsAndRecordsTheSelectionBefore) {
    strip.ActivateTab(0);  // empty: selects nothing
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].last, -1);
    EXPECT_EQ(changes[0].selected, -1);
    Add({"A", "B", "C"});
    strip.ActivateTab(3);  // one past the last: the first
    EXPECT_EQ(strip.TabIndex(), 0);
    EXPECT_EQ(changes.back().last, 0);
    strip.ActivateTab(2);
    EXPECT_EQ(changes.back().last, 0);
    EXPECT_EQ(strip.TabIndex(), 2);
}

TEST_F(TabStrip, ClosingFollowsTheSelectionRules) {
    Add({"A"});
    EXPECT_FALSE(strip.CloseTab());
    EXPECT_FALSE(strip.CloseTabIndex(0));
    EXPECT_EQ(strip.TabCount(), 1);

    Add({"B", "C", "D"});
    strip.SetTabIndex(1);
    EXPECT_TRUE(strip.CloseTabIndex(1));  // the selected one: the last tab, not the neighbour
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(strip.TabIndex(), 2);
    EXPECT_EQ(changes.back().last, -1);

    const std::size_t changesBefore = changes.size();
    EXPECT_FALSE(strip.CloseTabIndex(1));  // another one: D stays selected, no change
    EXPECT_EQ(strip.Caption(strip.TabIndex()), "D");
    EXPECT_EQ(changes.size(), changesBefore);
    EXPECT_FALSE(strip.CloseTabIndex(7));

    EXPECT_TRUE(strip.CloseTab());
    EXPECT_EQ(Names(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(strip.TabIndex(), 0);
}

TEST_F(TabStrip, FindsExactPathsAndRenamesUntilCaptionsAreMadeAgain) {
    Add({"A", "B"});
    strip.InternalAddTab("A again", "/folders/A", std::nullopt);
    EXPECT_EQ(strip.FindTabIndex("/folders/A"), 0);
    EXPECT_EQ(strip.FindTabIndex("/FOLDERS/A"), -1);

    strip.SetShowLongPaths(true);
    EXPECT_EQ(strip.Caption(0), "/folders/A");
    strip.RenameTab();
    EXPECT_EQ(strip.Caption(0), "A");
    strip.DuplicateTab(0);  // the copy takes the rule's caption
    EXPECT_EQ(strip.Caption(3), "/folders/A");
    strip.SetShowLongPaths(true);  // unchanged value: captions stay
    EXPECT_EQ(strip.Caption(0), "A");
    strip.SetShowLongPathsForce(true);
    EXPECT_EQ(strip.Caption(0), "/folders/A");
}

// A folder whose name holds control characters or direction marks shows on its tab written out,
// by every way a caption is made; the tab keeps the real name and path, which is what it goes to
// and what layouts store.
TEST_F(TabStrip, HostileNamesShowWrittenOutAndAreKeptAsTheyAre) {
    TempFolder folder;
    std::vector<std::string> shown;
    for (const HostileName& name : kHostileNames) {
        MakeFolders(folder / name.real);
        strip.AddTab(*TNamespace::FromId({ItemKind::File, folder / name.real}));
        shown.push_back(name.shown);
    }
    EXPECT_EQ(Captions(), shown);
    for (std::size_t i = 0; i < std::size(kHostileNames); ++i) {
        EXPECT_EQ(strip.ShortPaths()[i], kHostileNames[i].real);
        EXPECT_EQ(strip.FullPaths()[i], folder / kHostileNames[i].real);
        EXPECT_EQ(strip.FindTabIndex(folder / kHostileNames[i].real), static_cast<int>(i));
    }

    strip.resize(4000, 200);
    strip.show();
    const QStringList painted = PaintedTexts(*strip.TabArea());
    for (const QString& text : painted) EXPECT_EQ(ShownText(text), text);
    for (const std::string& caption : shown) EXPECT_TRUE(painted.contains(QString::fromStdString(caption))) << caption;

    const HostileName& rtl = kHostileNames[0];
    strip.SetShowLongPaths(true);
    EXPECT_EQ(strip.Caption(0), folder / rtl.shown);
    strip.RenameTab();
    EXPECT_EQ(strip.Caption(0), rtl.shown);
    strip.ActivateTab(1);
    strip.InternalChangeCurrentTab(rtl.real, "/elsewhere/" + std::string(rtl.real), std::nullopt);
    EXPECT_EQ(strip.Caption(1), "/elsewhere/" + std::string(rtl.shown));
    EXPECT_EQ(strip.ShortPaths()[1], rtl.real);
    strip.DuplicateTab(1);
    EXPECT_EQ(strip.Caption(strip.TabCount() - 1), "/elsewhere/" + std::string(rtl.shown));
}

TEST_F(TabStrip, UserClicksRaiseChangingThenChangeAndClicks) {
    Add({"A", "B", "C"});
    strip.resize(400, 200);
    strip.show();
    std::vector<std::string> events;
    strip.OnChanging = [&](TTabControl*, bool&) { events.push_back("changing " + std::to_string(strip.RememberTabIndex())); };
    strip.OnChange = [&](TTabControl*) { events.push_back("change " + std::to_string(strip.TabIndex())); };
    strip.OnClick = [&](TDblClickTabControl*) { events.push_back("click"); };
    strip.OnDblClick = [&](TDblClickTabControl*) { events.push_back("dblclick"); };
    const QPoint onB = strip.TabRect(1).center() - strip.TabArea()->pos();
    QTest::mouseClick(strip.TabArea(), Qt::LeftButton, {}, onB);
    EXPECT_EQ(events, (std::vector<std::string>{"changing 0", "change 1", "click"}));
    EXPECT_EQ(strip.LastTabIndex, 0);

    events.clear();
    QTest::mouseDClick(strip.TabArea(), Qt::LeftButton, {}, onB);
    EXPECT_EQ(events, (std::vector<std::string>{"dblclick"}));
    EXPECT_EQ(strip.TabClickedAt(onB.x(), onB.y() + strip.TabArea()->y()), 1);
    EXPECT_EQ(strip.IndexOfTabAt(5000, 5000), -1);

    for (const TTabPosition position : {tpBottom, tpLeft, tpRight, tpTop}) {
        strip.SetTabPosition(position);
        EXPECT_EQ(strip.IndexOfTabAt(strip.TabRect(2).center().x(), strip.TabRect(2).center().y()), 2) << position;
    }
}

// Tabs changed in an update are placed when it ends, nested or not; a place asked for meanwhile
// (a drag handler's tab under the pointer) already counts the new tabs.
TEST_F(TabStrip, AnUpdatePlacesItsTabsWhenAskedAndAtItsEnd) {
    strip.resize(260, 300);
    strip.show();
    const auto tabAtCenterOf = [this](int index) {
        const QPoint center = strip.TabRect(index).center();
        return strip.IndexOfTabAt(center.x(), center.y());
    };
    {
        const TTabUpdate outer(strip);
        {
            const TTabUpdate inner(strip);
            Add({"first folder", "second folder", "third folder"});
        }
        EXPECT_EQ(tabAtCenterOf(2), 2);
        Add({"fourth folder", "fifth folder", "sixth folder", "seventh folder"});
        strip.SetCaption(0, "the first folder with a longer caption");
    }
    const int height = strip.TabArea()->height();
    EXPECT_EQ(height, strip.TabRect(6).bottom() + 1 - strip.TabArea()->y());
    EXPECT_GT(strip.TabRect(6).top(), strip.TabRect(0).top());
    EXPECT_GT(strip.TabRect(0).width(), strip.TabRect(1).width());
    for (int i = 0; i < 7; ++i) EXPECT_EQ(tabAtCenterOf(i), i);
    EXPECT_EQ(strip.TabIndex(), 0);
    EXPECT_TRUE(changes.empty());
}

// The tab under a point is asked before anything else places the tabs changed in an update, as a
// drag handler does: the answer counts the tab as it is now, not where it stood before.
TEST_F(TabStrip, TheTabUnderAPointCountsTheTabsChangedInAnUpdateWhenAskedFirst) {
    strip.resize(600, 300);
    strip.show();
    Add({"A", "B", "C"});
    const QPoint oldCentreOfB = strip.TabRect(1).center();
    const int endOfC = strip.TabRect(2).right();
    {
        const TTabUpdate update(strip);
        strip.SetCaption(0, "a caption long enough to reach over the other two tabs");
        EXPECT_EQ(strip.IndexOfTabAt(oldCentreOfB.x(), oldCentreOfB.y()), 0);
        EXPECT_EQ(strip.IndexOfTabAt(endOfC, oldCentreOfB.y()), 0);
    }
    const QPoint newCentreOfC = strip.TabRect(2).center();
    EXPECT_GT(newCentreOfC.x(), endOfC);
    EXPECT_EQ(strip.IndexOfTabAt(newCentreOfC.x(), newCentreOfC.y()), 2);
}

// Collects what a widget paints, in its own coordinates.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};

// Only the tabs whose look changes are painted again when the pointer moves (a strip may hold
// thousands); a tab left out stays lit after the pointer has gone.
TEST_F(TabStrip, HoveringATabAndLeavingTheStripPaintTheTabsWhoseLightChanges) {
    strip.resize(600, 300);
    Add({"A", "B", "C", "D"});
    QWidget* bar = strip.TabArea();
    PaintedRegion region(*bar);
    strip.show();
    const auto leave = [&] {
        QEvent left(QEvent::Leave);
        QCoreApplication::sendEvent(bar, &left);
    };
    leave();  // wherever the tests before left the pointer
    const auto inBar = [&](int index) { return strip.TabRect(index).translated(-bar->pos()); };
    const auto paintedWhole = [&](int index) {
        return WaitUntil([&] { return region.painted.contains(inBar(index)); }, 2000);
    };
    // The first painting of the whole strip is over before the pointer comes.
    for (int tab = 0; tab < 4; ++tab) ASSERT_TRUE(paintedWhole(tab)) << tab;
    struct Step {
        const char* what;
        std::function<void()> move;
        std::vector<int> repainted;
    };
    const Step steps[] = {
        {"onto a tab", [&] { QTest::mouseMove(bar, inBar(1).center()); }, {1}},
        {"on to the next tab", [&] { QTest::mouseMove(bar, inBar(2).center()); }, {1, 2}},
        // As the window system tells it: whether a pointer move out of it does depends on where
        // the pointer was in the tests before.
        {"out of the strip", leave, {2}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        region.painted = QRegion();
        step.move();
        for (const int tab : step.repainted) EXPECT_TRUE(paintedWhole(tab)) << tab;
    }
}

// Counts the tab measurements asked of the style: each caption's width comes from there.
class CountingStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_TabBarTab) ++measured;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    mutable int measured = 0;
};

// Measuring every caption again for each tab added made a strip of thousands of tabs take minutes
// to fill. A caption is measured when it comes, and again only when its text or the font changes;
// a new width, however the tabs moved, is still where the tab is drawn and clicked.
TEST(TabStripMeasuring, ACaptionIsMeasuredOnceAndAgainOnlyWhenItsTextOrTheFontChanges) {
    CountingStyle style;
    TDblClickTabControl strip;
    strip.TabArea()->setStyle(&style);
    strip.resize(600, 400);
    strip.show();
    constexpr int kCount = 40;
    for (int i = 0; i < kCount; ++i) {
        const std::string name = "folder " + std::to_string(i);
        strip.InternalAddTab(name, "/folders/" + name, std::nullopt);
    }
    EXPECT_EQ(style.measured, kCount);
    const int linesWide = strip.TabArea()->height();

    style.measured = 0;
    strip.resize(300, 400);  // only the places change
    ASSERT_TRUE(WaitUntil([&] { return strip.TabArea()->height() > linesWide; }));
    EXPECT_EQ(style.measured, 0);

    const int narrow = strip.TabRect(5).width();
    strip.SetCaption(5, "a caption much longer than the one before");
    EXPECT_EQ(style.measured, 1);
    EXPECT_GT(strip.TabRect(5).width(), narrow);
    strip.SetShowLongPathsForce(false);  // every caption set again, none of them changed
    EXPECT_EQ(style.measured, 1 + 1);    // the long one went back to its folder's name
    EXPECT_EQ(strip.TabRect(5).width(), narrow);

    style.measured = 0;
    QFont font = strip.TabArea()->font();
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * 2);
    } else {
        font.setPixelSize(font.pixelSize() * 2);
    }
    strip.TabArea()->setFont(font);
    EXPECT_EQ(style.measured, kCount);
    EXPECT_GT(strip.TabRect(5).width(), narrow);
    for (int i = 0; i < kCount; ++i) {
        const QPoint center = strip.TabRect(i).center();
        EXPECT_EQ(strip.IndexOfTabAt(center.x(), center.y()), i);
    }
}

}  // namespace
