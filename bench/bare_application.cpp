// The floor of a second copy: a Qt program that constructs its application
// object with Qt Core alone (no display, no GUI) and ends, which is what a
// second copy needs to find the first one and hand over.
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return 0;
}
