// The second floor of cli_bench: a process that links Qt's Core library and
// does nothing with it but touch one of its types, so that it cannot be left
// unloaded. Beside cli_floor (no Qt) it shows what loading Qt Core costs a
// process by itself, before any work.
#include <QByteArray>

int main(int, char** argv)
{
    const QByteArray name(argv[0]);
    return name.isEmpty() ? 1 : 0;
}
