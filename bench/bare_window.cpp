// The floor of a start: a Qt Widgets program that shows one empty window of
// the main window's size (632 x 332) and runs until it is ended.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(632, 332);
    window.show();
    return app.exec();
}
