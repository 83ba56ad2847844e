#include "gui/start_page.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/window_command_table.h"

namespace kestrova::gui {

StartPage::StartPage(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("startPage"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("<b>Kestrova</b>: draw a path model, link its data, run it."), this);
    layout->addWidget(title);
    const struct {
        int command;
        const char* text;
        const char* name;
    } buttons[] = {
        {window_command::kNew, "&New model: draw constructs on the canvas", "startNew"},
        {command::kOpenGraph, "&Open a graph file...", "startOpen"},
        {window_command::kImportModel, "&Import a model text with its CSV data...", "startImport"},
        {window_command::kOpenExample, "Open the &example (ECSI, mobile phone customers)", "startExample"},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        button->setObjectName(QString::fromLatin1(b.name));
        const int number = b.command;
        connect(button, &QPushButton::clicked, this, [this, number] { emit commandRequested(number); });
        layout->addWidget(button);
    }
    auto* recentTitle = new QLabel(QStringLiteral("Recent files:"), this);
    recentTitle->setObjectName(QStringLiteral("recentTitle"));
    layout->addSpacing(6);
    layout->addWidget(recentTitle);
    recent_ = new QVBoxLayout;
    recent_->setSpacing(2);
    layout->addLayout(recent_);
}

void StartPage::setRecentFiles(const QStringList& paths)
{
    while (QLayoutItem* item = recent_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    findChild<QLabel*>(QStringLiteral("recentTitle"))->setVisible(!paths.isEmpty());
    for (const QString& path : paths) {
        auto* button = new QPushButton(QFileInfo(path).fileName(), this);
        button->setFlat(true);
        button->setToolTip(path);
        button->setStyleSheet(QStringLiteral("text-align: left"));
        connect(button, &QPushButton::clicked, this, [this, path] { emit recentFileRequested(path); });
        recent_->addWidget(button);
    }
    adjustSize();
}

}  // namespace kestrova::gui
