// The floor of a second copy: a Qt Widgets program that constructs its
// QApplication (and so connects to the display) and ends.
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return 0;
}
