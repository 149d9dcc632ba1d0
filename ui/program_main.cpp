#include "ui/program_main.h"

#include <QApplication>
#include <QIcon>

#include "ui/main_window.h"

int runProgram(int& argc, char** argv, Program program, DesignEngine& engine)
{
    QApplication app(argc, argv);
    const QString name = programTraits(program).name;
    const QString prefix = ":/" + name.toLower() + "/";
    QApplication::setApplicationName(name);
    QApplication::setWindowIcon(QIcon(prefix + name.toLower() + "icon"));

    MainWindow window(program, engine, prefix + "manualtext");
    if (!window.isReady()) return 0;
    window.show();
    return app.exec();
}
