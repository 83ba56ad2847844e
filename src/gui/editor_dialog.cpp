#include "gui/editor_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/linked_files.h"

namespace kestrova::gui {

EditorDialog::EditorDialog(const std::string& editor, Browse browse, QWidget* parent)
    : QDialog(parent), browse_(std::move(browse))
{
    setWindowTitle(QStringLiteral("Choose a Text Editor"));
    setObjectName(QStringLiteral("chooseEditor"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(
        QStringLiteral("&Program that opens result files (empty: the desktop's choice):"), this);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    field_ = new QLineEdit(QString::fromStdString(editor), this);
    field_->setMaxLength(static_cast<int>(kMaxPath));
    field_->setMinimumWidth(360);
    label->setBuddy(field_);
    browseButton_ = new QPushButton(QStringLiteral("Browse..."), this);
    browseButton_->setAutoDefault(false);
    connect(browseButton_, &QPushButton::clicked, this, [this] {
        const std::string chosen = browse_(field_->text().toStdString());
        if (!chosen.empty())
            field_->setText(QString::fromStdString(chosen));
    });
    row->addWidget(field_);
    row->addWidget(browseButton_);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::string EditorDialog::editor() const
{
    const QString text = field_->text().trimmed();
    if (text.startsWith(QLatin1Char('*')))
        return {};
    return text.toStdString();
}

}  // namespace kestrova::gui
