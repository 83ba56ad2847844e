// The start page on the canvas of an empty, untitled model: New, Open, Import Model, Open
// Example and the recent files, each a button.
#pragma once

#include <QFrame>
#include <QStringList>

class QVBoxLayout;

namespace kestrova::gui {

class StartPage : public QFrame {
    Q_OBJECT
public:
    explicit StartPage(QWidget* parent);

    // The recent graph files the page offers, newest first.
    void setRecentFiles(const QStringList& paths);

signals:
    // A button of a window command (New, Open..., Import Model..., Open Example).
    void commandRequested(int number);
    void recentFileRequested(const QString& path);

private:
    QVBoxLayout* recent_ = nullptr;
};

}  // namespace kestrova::gui
