// The program's own help: a window showing the help pages shipped with the program, and
// the "About Kestrova" dialog.
#pragma once

#include <QDialog>
#include <QMainWindow>

class QTextBrowser;

namespace kestrova::gui {

// The page "kestrova.hlp" stands for (the contents) and the one for "WINHELP.HLP".
inline constexpr const char* kContentsPage = "index.html";
inline constexpr const char* kUsingHelpPage = "using-help.html";

// The directory of the help pages: help/ of the program's data directory (installed as
// PREFIX/share/kestrova/help, and in the build tree as build/share/kestrova/help).
QString helpDirectory();

class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows PAGE (a file name of the help directory) and brings the window to the front;
    // false when the page is not there.
    bool showPage(const QString& page);
    // The file name of the page shown.
    QString currentPage() const;

private:
    QString directory_;
    QTextBrowser* browser_;
};

// "Version %02u.%02u Build %02d" of this build.
QString versionText();

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
};

}  // namespace kestrova::gui
