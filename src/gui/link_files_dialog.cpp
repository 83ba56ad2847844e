#include "gui/link_files_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova::gui {

namespace {

struct FieldSpec {
    const char* label;
    FileChoice choice;
};

constexpr FieldSpec kFields[kLinkFieldCount] = {
    {"&Raw Data File:", FileChoice::RawData},   {"&Deck File:", FileChoice::Deck},
    {"&Bootstrap File:", FileChoice::BootstrapDeck},
    {"&Jackknife File:", FileChoice::JackknifeDeck},
    {"R&esults File:", FileChoice::Results},    {"&Log File:", FileChoice::Log},
};

QString qtext(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

LinkFilesDialog::LinkFilesDialog(const LinkedFiles& files, Browse browse, QWidget* parent)
    : QDialog(parent), browse_(std::move(browse))
{
    setWindowTitle(QStringLiteral("Link All Files"));
    setObjectName(QStringLiteral("linkAllFiles"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const std::string names[kLinkFieldCount] = {
        files.rawData.str(), files.deck.str(),    files.bootstrapDeck.str(),
        files.jackknifeDeck.str(), files.results.str(), files.log.str()};
    for (int i = 0; i < kLinkFieldCount; ++i) {
        auto* edit = new QLineEdit(qtext(names[i]), this);
        edit->setMaxLength(static_cast<int>(kMaxPath));
        edit->setMinimumWidth(420);
        auto* label = new QLabel(QString::fromLatin1(kFields[i].label), this);
        label->setBuddy(edit);
        auto* button = new QPushButton(QStringLiteral("Browse..."), this);
        button->setAutoDefault(false);
        const auto which = static_cast<LinkField>(i);
        connect(button, &QPushButton::clicked, this, [this, which] { browseFor(which); });
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        grid->addWidget(button, i, 2);
        fields_[static_cast<std::size_t>(i)] = edit;
        buttons_[static_cast<std::size_t>(i)] = button;
    }
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &LinkFilesDialog::helpRequested);
    layout->addWidget(buttons);
}

LinkedFiles LinkFilesDialog::files() const
{
    auto text = [this](LinkField which) { return field(which)->text().toStdString(); };
    LinkedFiles files;
    files.rawData = text(LinkField::RawData);
    files.deck = text(LinkField::Deck);
    files.bootstrapDeck = text(LinkField::Bootstrap);
    files.jackknifeDeck = text(LinkField::Jackknife);
    files.results = text(LinkField::Results);
    files.log = text(LinkField::Log);
    return files;
}

void LinkFilesDialog::browseFor(LinkField which)
{
    QLineEdit* edit = field(which);
    const std::string chosen = browse_(kFields[index(which)].choice, edit->text().toStdString());
    if (!chosen.empty())
        edit->setText(qtext(chosen));
}

}  // namespace kestrova::gui
