// The "Link All Files" dialog: the six files linked with the model, each typed or chosen
// with its Browse button. Nothing changes in the model until OK; the window then links
// what the fields hold.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <string>

#include "gui/file_choices.h"
#include "model/linked_files.h"

class QLineEdit;
class QPushButton;

namespace kestrova::gui {

// The fields in the dialog's order.
enum class LinkField { RawData, Deck, Bootstrap, Jackknife, Results, Log };
inline constexpr int kLinkFieldCount = 6;

class LinkFilesDialog : public QDialog {
    Q_OBJECT
public:
    // Asks BROWSE for a file of a kind, given the field's current text; an empty answer
    // leaves the field as it is.
    using Browse = std::function<std::string(FileChoice choice, const std::string& current)>;

    LinkFilesDialog(const LinkedFiles& files, Browse browse, QWidget* parent);

    // The names the fields hold.
    LinkedFiles files() const;

    QLineEdit* field(LinkField which) const { return fields_[index(which)]; }
    QPushButton* browseButton(LinkField which) const { return buttons_[index(which)]; }

signals:
    void helpRequested();

private:
    static std::size_t index(LinkField which) { return static_cast<std::size_t>(which); }
    void browseFor(LinkField which);

    Browse browse_;
    std::array<QLineEdit*, kLinkFieldCount> fields_{};
    std::array<QPushButton*, kLinkFieldCount> buttons_{};
};

}  // namespace kestrova::gui
