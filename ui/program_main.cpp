#include "ui/program_main.h"

#include <QIcon>
#include <QLocale>
#include <clocale>

#include "ui/command_line.h"
#include "ui/main_window.h"

namespace {

QString resourcePrefix(Program program) { return ":/" + QString(programTraits(program).name).toLower() + "/"; }

}  // namespace

std::unique_ptr<QApplication> createApplication(int& argc, char** argv, Program program)
{
    auto app = std::make_unique<QApplication>(argc, argv);
    // The application has just set every category of the C library's locale from the
    // environment; numbers keep the point of the "C" locale, in C and in Qt alike.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    const QString name = programTraits(program).name;
    QApplication::setApplicationName(name);
    QApplication::setWindowIcon(QIcon(resourcePrefix(program) + name.toLower() + "icon"));
    return app;
}

int runProgram(int& argc, char** argv, Program program, DesignEngine& engine)
{
    // Arguments make it a command, which needs no window system: no GUI application is made.
    if (startedAsCommand(argc)) return runCommandLine(argc, argv, program, engine);
    const std::unique_ptr<QApplication> app = createApplication(argc, argv, program);
    MainWindow window(program, engine, resourcePrefix(program) + "manualtext");
    if (!window.isReady()) return 0;
    window.show();
    return app->exec();
}
