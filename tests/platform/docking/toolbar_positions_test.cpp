#include "platform/docking/toolbar_positions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QToolBar>
#include <map>
#include <memory>

#include "platform/framework/exceptions.h"
#include "support/temp_folder.h"

namespace {

// A window with eight tool bars in a design layout: the top area holds Bar1 Bar2 on its first
// line and Bar3 Bar4 Bar5 on its second; Bar6 sits at the bottom, Bar7 left, Bar8 right. Bar5 may
// only go to the top or the bottom.
class TestWindow {
public:
    TestWindow() {
        window.resize(1000, 700);
        window.setCentralWidget(new QWidget);
        for (int i = 1; i <= 8; ++i) {
            auto* bar = new QToolBar(QStringLiteral("Bar %1").arg(i));
            bar->setObjectName(QStringLiteral("Bar%1").arg(i));
            bar->addAction(QStringLiteral("Command %1").arg(i));
            bars_.push_back(bar);
        }
        Bar(5)->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
        window.addToolBar(Qt::TopToolBarArea, Bar(1));
        window.addToolBar(Qt::TopToolBarArea, Bar(2));
        window.addToolBarBreak(Qt::TopToolBarArea);
        for (int i : {3, 4, 5}) window.addToolBar(Qt::TopToolBarArea, Bar(i));
        window.addToolBar(Qt::BottomToolBarArea, Bar(6));
        window.addToolBar(Qt::LeftToolBarArea, Bar(7));
        window.addToolBar(Qt::RightToolBarArea, Bar(8));
    }

    QToolBar* Bar(int number) const { return bars_[static_cast<std::size_t>(number - 1)]; }
    const std::vector<QToolBar*>& Bars() const { return bars_; }

    QMainWindow window;

private:
    std::vector<QToolBar*> bars_;
};

void Settle(QMainWindow& window) {
    QApplication::processEvents();
    window.layout()->activate();
    QApplication::processEvents();
}

// Both windows have every tool bar in the same area, with the same visibility, and (shown all
// at once in windows of one size) at the same place: the same line and order, hidden bars included.
void ExpectSameLayout(TestWindow& actual, TestWindow& expected) {
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(actual.Bar(i)->objectName().toStdString());
        EXPECT_EQ(actual.window.toolBarArea(actual.Bar(i)), expected.window.toolBarArea(expected.Bar(i)));
        EXPECT_EQ(actual.Bar(i)->isHidden(), expected.Bar(i)->isHidden());
    }
    for (TestWindow* w : {&actual, &expected}) {
        w->window.show();
        for (QToolBar* bar : w->Bars()) bar->show();
        Settle(w->window);
    }
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(actual.Bar(i)->geometry(), expected.Bar(i)->geometry()) << actual.Bar(i)->objectName().toStdString();
    }
}

TEST(ToolbarPositions, EveryBarComesBackInItsAreaLineOrderAndVisibility) {
    TempFolder folder;
    const std::string file = folder / "toolbars.ini";
    TestWindow moved;
    moved.window.show();
    moved.window.addToolBar(Qt::LeftToolBarArea, moved.Bar(2));    // beside Bar7
    moved.window.addToolBarBreak(Qt::LeftToolBarArea);
    moved.window.addToolBar(Qt::LeftToolBarArea, moved.Bar(6));    // a second left line
    moved.window.insertToolBar(moved.Bar(3), moved.Bar(5));         // Bar5 Bar3 Bar4
    moved.window.addToolBarBreak(Qt::TopToolBarArea);
    moved.window.addToolBar(Qt::TopToolBarArea, moved.Bar(1));     // a line below them; the first empties
    moved.window.addToolBar(Qt::BottomToolBarArea, moved.Bar(8));  // the right area empties
    moved.Bar(3)->hide();                                           // hidden between others
    moved.Bar(7)->hide();                                           // hidden at a line's start
    Settle(moved.window);
    SaveToolbarPositionsToIni(moved.window, file, "");

    // Loaded at start-up, before the window is first shown.
    TestWindow restored;
    LoadToolbarPositionsFromIni(restored.window, file, "");
    ExpectSameLayout(restored, moved);
    EXPECT_TRUE(restored.window.toolBarBreak(restored.Bar(1)));
    EXPECT_TRUE(restored.window.toolBarBreak(restored.Bar(6)));
}

TEST(ToolbarPositions, TheFileHoldsOneSectionPerBarInLayoutOrder) {
    TempFolder folder;
    QMainWindow window;
    auto* first = new QToolBar;
    first->setObjectName("Main");
    auto* second = new QToolBar;
    second->setObjectName("Filter");
    auto* nameless = new QToolBar;
    window.addToolBar(Qt::TopToolBarArea, first);
    window.addToolBarBreak(Qt::TopToolBarArea);
    window.addToolBar(Qt::TopToolBarArea, second);
    window.addToolBar(Qt::LeftToolBarArea, nameless);
    second->hide();
    SaveToolbarPositionsToIni(window, folder / "toolbars.ini", "Form1.");
    EXPECT_EQ(ReadTextFile(folder / "toolbars.ini"),
              "[Form1.Main]\nVisible=1\nDock=Top\nRow=0\nPosition=0\n\n"
              "[Form1.Filter]\nVisible=0\nDock=Top\nRow=1\nPosition=0\n\n");
}

TEST(ToolbarPositions, BarsTheFileDoesNotListKeepTheirPlace) {
    TempFolder folder;
    const std::string file = folder / "toolbars.ini";
    WriteTextFile(file,
                  "; written by hand\r\n"
                  "[Form1.Bar1]\r\n"
                  "visible = 0\r\n"
                  "DOCK = bottom\r\n"
                  "Row=0\r\nPosition=1\r\n"
                  "[Form1.Bar6]\r\nVisible=1\r\nDock=Bottom\r\nRow=0\r\nPosition=0\r\n"
                  "[Form1.Bar5]\r\nVisible=1\r\nDock=Left\r\nRow=0\r\nPosition=0\r\n"  // not allowed there
                  "[Bar2]\r\nVisible=0\r\nDock=Right\r\nRow=0\r\nPosition=0\r\n"      // another prefix
                  "[Form1.NoSuchBar]\r\nVisible=0\r\nDock=Right\r\nRow=0\r\nPosition=0\r\n");
    TestWindow loaded;
    LoadToolbarPositionsFromIni(loaded.window, file, "Form1.");

    TestWindow expected;
    expected.window.addToolBar(Qt::BottomToolBarArea, expected.Bar(1));  // after Bar6
    expected.Bar(1)->hide();
    ExpectSameLayout(loaded, expected);
}

TEST(ToolbarPositions, AMalformedFileChangesNothingAndNamesTheFile) {
    // Each file first moves Bar2 to the left, so that a partly applied file would show.
    const std::string valid = "[Bar2]\nVisible=1\nDock=Left\nRow=0\nPosition=0\n";
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"a line that is no key", valid + "[Bar1]\nVisible=1\nDock=Top\nRow=0\nPosition=0\nrubbish\n"},
        {"a key before any section", "Visible=1\n" + valid},
        {"an unclosed section", valid + "[Bar1\nVisible=1\n"},
        {"a dock of no area", valid + "[Bar1]\nVisible=1\nDock=Middle\nRow=0\nPosition=0\n"},
        {"a negative row", valid + "[Bar1]\nVisible=1\nDock=Top\nRow=-1\nPosition=0\n"},
        {"a position that is no number", valid + "[Bar1]\nVisible=1\nDock=Top\nRow=0\nPosition=first\n"},
        {"a visibility that is no flag", valid + "[Bar1]\nVisible=maybe\nDock=Top\nRow=0\nPosition=0\n"},
        {"a missing key", valid + "[Bar1]\nVisible=1\nDock=Top\nPosition=0\n"},
        {"binary bytes", valid + std::string("\x00\x01\xFF\n", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string file = folder / "toolbars.ini";
        WriteTextFile(file, c.content);
        TestWindow loaded;
        try {
            LoadToolbarPositionsFromIni(loaded.window, file, "");
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(file), std::string::npos) << e.Message();
        }
        TestWindow untouched;
        ExpectSameLayout(loaded, untouched);
    }
}

TEST(ToolbarPositions, AMissingFileRaisesNamingIt) {
    TempFolder folder;
    TestWindow window;
    const std::string file = folder / "toolbars.ini";
    try {
        LoadToolbarPositionsFromIni(window.window, file, "");
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(file), std::string::npos) << e.Message();
    }
}

}  // namespace
