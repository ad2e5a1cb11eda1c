/*
 * Starts the Qt desktop program. The command line decides whether the automation object is
 * registered for this run or its registration is refreshed. The reminder dialog shows when the
 * setting asks for it, and then the main dialog runs modally until it closes, after which Run
 * answers 0.
 */
#include "gui/qt/tavexdl_app.h"

#include "gui/qt/reminder_dialog.h"
#include "gui/reminder_setting.h"
#include "gui/automation_switches.h"
#include "gui/qt/dbus_automation.h"
#include "gui/qt/main_dialog.h"
#include "platform/system_image_files.h"
#include "serial/platform_comm_control_host.h"

#include <QApplication>

#include <string>

namespace tavex {

namespace {

// Joins the arguments after the program's own name with single blanks, so the switches are parsed
// from one line as on Windows: {"prog", "-a", "b"} gives "-a b".
std::string CommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
        }
        line += argv[i];
    }
    return line;
}

} // namespace

int CTavexDLApp::Run(int argc, char** argv)
{
    QApplication application(argc, argv);
    const AutomationSwitches switches = ParseAutomationSwitches(CommandLine(argc, argv));
    if (switches.StartedByAutomation()) {
        RegisterAutomationObject(&application);
    } else {
        RefreshAutomationRegistration(QApplication::applicationFilePath());
    }

    if (ReadReminderSetting()) {
        CReminderDlg reminder;
        reminder.exec();
    }

    PlatformCommControlHost controls;
    SystemImageFiles files;
    CTavexDLDlg dialog(controls, files);
    dialog.exec();
    return 0;
}

} // namespace tavex
