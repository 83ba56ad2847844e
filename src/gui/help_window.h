// The program's own help: a window showing the help pages shipped with the program, and
// the "About Kestrova" dialog.
#pragma once

#include <QDialog>
#include <QMainWindow>

class QTextBrowser;

namespace kestrova::gui {

// The page "kestrova.hlp" stands for (the contents) and the one for "WINHELP.HLP".
inline constexpr const char* kContentsPage = "qrc:/help/index.html";
inline constexpr const char* kUsingHelpPage = "qrc:/help/using-help.html";

class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page at URL and brings the window to the front; false when the page is not
    // there.
    bool showPage(const QString& url);
    QString currentPage() const;

private:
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
