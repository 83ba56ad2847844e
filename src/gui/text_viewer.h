// The "PLS Text Viewer" results window: a read-only view of the standard listing file.
#pragma once

#include <QDockWidget>

class QPlainTextEdit;

namespace kestrova::gui {

class TextViewer : public QDockWidget {
    Q_OBJECT
public:
    explicit TextViewer(QWidget* parent);

    // Shows the lines of the file at PATH; empty when it does not exist or cannot be read.
    void load(const QString& path);
    QString text() const;

private:
    QPlainTextEdit* edit_;
};

}  // namespace kestrova::gui
