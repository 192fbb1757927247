// pDn: the main program.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("pDn"));
    app.setApplicationDisplayName(QStringLiteral("Бухгалтерия предприятия 'Дебетон+'"));
    QMainWindow w;
    w.setWindowTitle(app.applicationDisplayName());
    w.resize(1024, 768);
    w.show();
    return app.exec();
}
