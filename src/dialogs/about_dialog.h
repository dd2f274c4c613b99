#pragma once

// The about box: the program's title, links to the maker's site (its home page, the online help and
// the forum), the credits of the libraries the program is built on, two pictures and the notice.
// It fills itself each time it is shown and changes nothing in the program.

#include <QDialog>
#include <string>

class QGroupBox;
class QLabel;

class TAboutDialog : public QDialog {
    Q_OBJECT

public:
    // The links lead to pages of `webSite`, a scheme and a host without a trailing slash.
    TAboutDialog(QWidget* owner, std::string webSite);

    void FormShow();
    void Label1Click();
    void Label2Click();
    void Label3Click();
    void LogoClick();

    QGroupBox* AboutPanel = nullptr;
    QGroupBox* TitleGroupBox = nullptr;
    QLabel* TitleLabel = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Logo = nullptr;
    QGroupBox* Credits = nullptr;
    QLabel* CreditsLabel = nullptr;
    QLabel* CreditsLabel2 = nullptr;
    QGroupBox* PictureGroup = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Disclaimer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string webSite_;
};
