// The floors of a start: a Qt Widgets program that shows one window of the
// main window's size (632 x 332) and runs until it is ended. Empty, or with
// the argument "text" holding one label and one text box: the least a window
// that shows text pays, the font system's first use among it.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(632, 332);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0) {
        auto* label = new QLabel(QStringLiteral("Total outstanding"), &window);
        label->move(8, 8);
        auto* box = new QLineEdit(&window);
        box->move(8, 40);
    }
    window.show();
    return app.exec();
}
