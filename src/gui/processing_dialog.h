// The modeless "PLS Processing" dialog shown while an Execute command runs. Its close box,
// Escape, Enter and its Cancel button ask to stop the run: the dialog reports it once and
// closes.
#pragma once

#include <QDialog>

namespace kestrova::gui {

class ProcessingDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProcessingDialog(QWidget* parent);

    bool cancelled() const { return cancelled_; }

signals:
    // The user asked to stop the run.
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void cancel();

    bool cancelled_ = false;
};

}  // namespace kestrova::gui
