#include "gui/help_window.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/dialog_support.h"
#include "support/app_paths.h"

#ifndef KESTROVA_BUILD_NUMBER
#define KESTROVA_BUILD_NUMBER 1
#endif

namespace kestrova::gui {

namespace {

constexpr unsigned kMajorVersion = 3;
constexpr unsigned kMinorVersion = 0;

}  // namespace

QString versionText()
{
    return QString::asprintf("Version %02u.%02u Build %02d", kMajorVersion, kMinorVersion,
                             KESTROVA_BUILD_NUMBER);
}

QString helpDirectory()
{
    const std::filesystem::path data = applicationDataDirectory(runningExecutable());
    if (data.empty())
        return {};
    return QString::fromStdString((data / "help").string());
}

HelpWindow::HelpWindow(QWidget* parent)
    : QMainWindow(parent), directory_(helpDirectory()), browser_(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("Kestrova Help"));
    setWindowFlag(Qt::Window);
    browser_->setOpenExternalLinks(true);
    setCentralWidget(browser_);
    QToolBar* bar = addToolBar(QStringLiteral("Navigation"));
    bar->setMovable(false);
    bar->addAction(QStringLiteral("Contents"), this,
                   [this] { showPage(QString::fromLatin1(kContentsPage)); });
    QAction* back = bar->addAction(QStringLiteral("Back"), browser_, &QTextBrowser::backward);
    QAction* forward =
        bar->addAction(QStringLiteral("Forward"), browser_, &QTextBrowser::forward);
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(QStringLiteral("Kestrova Help - ") + browser_->documentTitle()); });
    resize(720, 560);
}

bool HelpWindow::showPage(const QString& page)
{
    if (directory_.isEmpty())
        return false;
    const QFileInfo file(QDir(directory_), page);
    if (!file.isFile())
        return false;
    browser_->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    show();
    raise();
    activateWindow();
    return true;
}

QString HelpWindow::currentPage() const
{
    return browser_->source().fileName();
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Kestrova"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("<b>Kestrova</b>"), this);
    name->setAlignment(Qt::AlignCenter);
    auto* version = new QLabel(versionText(), this);
    version->setObjectName(QStringLiteral("version"));
    version->setAlignment(Qt::AlignCenter);
    auto* about = new QLabel(QStringLiteral("Partial least squares path modelling"), this);
    about->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(about);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    keepCaptionWhole(*this, *layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace kestrova::gui
