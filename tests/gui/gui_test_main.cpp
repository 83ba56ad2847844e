// Runs the window tests offscreen with a private runtime and temporary directory, so that
// sockets and files of one run never meet those of another.
#include <QApplication>
#include <QtTest>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "canvas_test.h"
#include "files_test.h"
#include "dialogs_test.h"
#include "main_window_test.h"
#include "results_test.h"

// Each test object runs in turn within one process, sharing one QApplication and the environment
// set here.
int main(int argc, char** argv)
{
    std::string dir = (std::filesystem::temp_directory_path() / "kestrova-gui-XXXXXX").string();
    // mkdtemp fills in the X's in place, so dir holds the real name afterwards.
    if (::mkdtemp(dir.data()) == nullptr)
        return 1;
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ::setenv("TMPDIR", dir.c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    ::setenv("KESTROVA_INI", (dir + "/kestrova.ini").c_str(), 1);
    // A platform set outside wins; the clipboard roles need an X server.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (const char* role = std::getenv("KESTROVA_CLIPBOARD_ROLE")) {
        int status = 1;
        {
            // The inner scope destroys the application before its directory is removed.
            QApplication application(argc, argv);
            status = kestrova::gui::clipboardRole(role);
        }
        // With an error_code a failed removal throws nothing and leaves the status alone.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        return status;
    }
    int status = 0;
    {
        QApplication application(argc, argv);
        kestrova::gui::MainWindowTest windowTest;
        status = QTest::qExec(&windowTest, argc, argv);
        kestrova::gui::CanvasTest canvasTest;
        // qExec returns the number of failures; or-ing keeps any failure nonzero, though the sum
        // is lost.
        status |= QTest::qExec(&canvasTest, argc, argv);
        kestrova::gui::FilesTest filesTest;
        status |= QTest::qExec(&filesTest, argc, argv);
        kestrova::gui::DialogsTest dialogsTest;
        status |= QTest::qExec(&dialogsTest, argc, argv);
        kestrova::gui::ResultsTest resultsTest;
        status |= QTest::qExec(&resultsTest, argc, argv);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}
