// The main window of the GUI tests: over a settings file of its own in a scratch directory,
// with every box recorded and answered from a script (the default button once the script is
// used up), file dialogs answered from a table, and help-line texts recorded.
#pragma once

#include <QAction>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/main_window.h"
#include "support/ini_file.h"

namespace kestrova::gui {

inline const std::filesystem::path kEcsiExample =
    std::filesystem::path(KESTROVA_SOURCE_DIR) / "examples" / "ecsi";

struct TestWindow {
    QTemporaryDir dir;
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<MainWindow> window;
    std::vector<BoxRequest> boxes;
    std::deque<Answer> answers;
    QStringList helpLines;
    std::function<void(const QString&)> onHelpLine;
    std::map<FileChoice, std::string> choices;
    std::vector<FileChoice> asked;

    // A window over a settings file holding SETTINGS in its [KESTROVA] section; start()
    // starts it.
    explicit TestWindow(const std::string& settings = {})
    {
        const std::filesystem::path iniPath =
            std::filesystem::path(dir.path().toStdString()) / "kestrova.ini";
        if (!settings.empty())
            std::ofstream(iniPath) << "[KESTROVA]\n" << settings;
        ini = std::make_unique<IniFile>(iniPath);
        window = std::make_unique<MainWindow>(*ini);
        window->host().answerBox = [this](const BoxRequest& box) {
            boxes.push_back(box);
            if (answers.empty())
                return defaultAnswer(box.buttons);
            const Answer answer = answers.front();
            answers.pop_front();
            return answer;
        };
        window->host().answerFileChoice = [this](FileChoice choice) {
            asked.push_back(choice);
            const auto found = choices.find(choice);
            return found != choices.end() ? found->second : std::string();
        };
        QObject::connect(&window->host(), &GuiHost::helpLineChanged, window.get(),
                         [this](const QString& text) {
                             helpLines << text;
                             if (onHelpLine)
                                 onHelpLine(text);
                         });
    }

    void start(const CommandLine& line = {})
    {
        window->start(line);
        window->runQueue();
    }

    std::string path(const std::string& name) const
    {
        return (std::filesystem::path(dir.path().toStdString()) / name).string();
    }

    Document& doc() { return *window->document(); }

    // Copies the ECSI example here and returns the graph file's path.
    std::string copyExample()
    {
        for (const char* name : {"ecsi.gph", "mobi.raw"})
            std::filesystem::copy_file(kEcsiExample / name, path(name),
                                       std::filesystem::copy_options::overwrite_existing);
        return path("ecsi.gph");
    }

    // File > Open... with GRAPH chosen in the file dialog.
    void open(const std::string& graph)
    {
        choices[FileChoice::OpenGraph] = graph;
        command(command::kOpenGraph);
    }

    // Runs COMMAND as its menu item does, once the menus follow the document.
    void command(int number)
    {
        window->runQueue();
        QAction* item = window->action(number);
        QVERIFY2(item->isEnabled(), qPrintable(QString::number(number)));
        item->trigger();
    }

    int boxCount(const std::string& caption) const
    {
        return static_cast<int>(std::count_if(boxes.begin(), boxes.end(), [&](const BoxRequest& b) {
            return b.caption == caption;
        }));
    }

    QStringList menuTitles() const
    {
        QStringList titles;
        for (QAction* a : window->menuBar()->actions())
            titles << a->text();
        return titles;
    }

    template <typename T>
    T* dialog() const
    {
        return window->findChild<T*>();
    }
};

}  // namespace kestrova::gui
