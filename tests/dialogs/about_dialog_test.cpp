#include "dialogs/about_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/app_manager.h"
#include "app/web_site.h"
#include "config/settings_store.h"
#include "support/environment_override.h"
#include "support/main_window.h"
#include "support/modal_dialog.h"
#include "support/recorded_web_pages.h"
#include "support/temp_folder.h"
#include "window/main_form.h"

namespace {

class AboutBox : public MainWindowSuite {
protected:
    void SetUp() override { ASSERT_TRUE(WaitUntil([] { return form->isVisible(); })); }

    // Opens the box the way Help > About... does, runs `use` on it while it is shown modally, then
    // closes it with its close button's effect. True when the box showed and is gone.
    static bool WithBox(const std::function<void(TAboutDialog&)>& use) {
        const bool shown = WithModalDialog<TAboutDialog>([] { form->AboutMenuItem->Click(); }, use,
                                                         [](TAboutDialog& box) { box.close(); });
        return shown && form->findChildren<TAboutDialog*>().isEmpty();
    }
};

TEST_F(AboutBox, ShowsTheTitleCreditsPicturesAndTheEmptyNotice) {
    const QString title = form->windowTitle();
    for (const bool onTop : {false, true}) {
        Settings->SetValue("AlwaysOnTop", onTop);
        form->setWindowTitle(onTop ? QStringLiteral("renamed") : title);
        EXPECT_TRUE(WithBox([&](TAboutDialog& box) {
            EXPECT_EQ(box.windowTitle(), "About");
            EXPECT_EQ(box.TitleLabel->text(), form->windowTitle());  // at the moment of showing
            EXPECT_EQ(box.parentWidget(), form);
            EXPECT_EQ(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            EXPECT_EQ(box.Label2->text(), "kivroFile Online Help");
            EXPECT_EQ(box.Label1->text(), "kivroWare website");
            EXPECT_EQ(box.Label3->text(), "kivroWare Forum");
            EXPECT_EQ(box.Credits->title(), "Credits");
            // A heading, a blank line, one line per library; the two columns side by side.
            for (const QLabel* column : {box.CreditsLabel, box.CreditsLabel2}) {
                const QStringList lines = column->text().split(QLatin1Char('\n'));
                ASSERT_GE(lines.size(), 5);
                EXPECT_FALSE(lines[0].isEmpty());
                EXPECT_TRUE(lines[1].isEmpty());
                EXPECT_FALSE(lines[2].isEmpty());
            }
            EXPECT_TRUE(box.CreditsLabel->text().startsWith(QStringLiteral("Built on\n\nQt ")));
            EXPECT_FALSE(box.Logo->pixmap().isNull());
            EXPECT_FALSE(box.Image1->pixmap().isNull());
            EXPECT_TRUE(box.Disclaimer->text().isEmpty());
        })) << onTop;
    }
    form->setWindowTitle(title);
    Settings->SetValue("AlwaysOnTop", false);
}

TEST_F(AboutBox, LinksAndTheLogoOpenTheSitesPages) {
    RecordedWebPages pages;
    EnvironmentOverride environment;
    environment.Set("KIVROFILE_UPDATE_SITE", "https://mirror.example.org");
    EXPECT_TRUE(WithBox([&](TAboutDialog& box) {
        // Only the left button opens a page.
        for (QLabel* link : {box.Label1, box.Label2, box.Label3, box.Logo}) {
            for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
                QTest::mouseClick(link, button, {}, QPoint(2, 2));
            }
        }
        EXPECT_TRUE(pages.opened.empty());
        for (QLabel* link : {box.Label1, box.Label2, box.Label3, box.Logo}) {
            QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, 2));
        }
    }));
    const std::vector<QUrl> expected = {QUrl("https://mirror.example.org/"), QUrl("https://mirror.example.org/node/15"),
                                        QUrl("https://mirror.example.org/forum"), QUrl("https://mirror.example.org/")};
    EXPECT_EQ(pages.opened, expected);
}

// The logo fills its raised panel and the other picture fills its group as far as its
// proportions allow, however small the picture the desktop offers; the box keeps its size.
TEST_F(AboutBox, PicturesFillTheirFramesAndTheBoxHasAFixedSize) {
    EXPECT_TRUE(WithBox([](TAboutDialog& box) {
        const QWidget* panel = box.Logo->parentWidget();
        EXPECT_EQ(box.Logo->geometry(), panel->contentsRect());
        for (const QLabel* picture : {box.Logo, box.Image1}) {
            SCOPED_TRACE(picture == box.Logo ? "logo" : "picture");
            const QSize room = picture->contentsRect().size();
            const QSize shown = picture->pixmap().deviceIndependentSize().toSize();
            EXPECT_GE(std::min(room.width(), room.height()), 64);
            // As large as fits, in the picture's own proportions (the program's picture is square).
            EXPECT_EQ(shown, QSize(std::min(room.width(), room.height()), std::min(room.width(), room.height())));
        }
        EXPECT_EQ(box.minimumSize(), box.maximumSize());
        EXPECT_EQ(box.size(), box.minimumSize());
    }));
}

}  // namespace
