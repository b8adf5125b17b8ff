// Recalculates the office in the data folder given as its argument again and
// again, switching the rates between their two versions before each run, and
// says "round N" after each complete run (Tot.dat written, marker lifted).
// The kill test stops it with SIGKILL somewhere in the middle. With "once" as
// its second argument it runs once with the rates as they are.

#include "core/data_file.h"
#include "core/recalculation.h"

#include "recalc_fixture.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const Office office{QString::fromLocal8Bit(argv[1])};
    const bool once = argc > 2 && QByteArray(argv[2]) == "once";
    for (int round = 0;; ++round) {
        if (!once)
            WriteBusyRates(office, round % 2);
        const Recalculation result = RecalculateBills(
            {office.data, office.clients(), office.staff()}, ListDataFolder(office.clients()),
            QString());
        if (result.Failed() || !result.total) {
            std::fprintf(stderr, "%s\n", qPrintable(result.failure));
            return 1;
        }
        OpenDataFile(office.data + QStringLiteral("Tot.dat"));
        Slot(1).WriteMoney(*result.total);
        CloseAllSlots();
        EndRecalculation(office.data);
        std::printf("round %d\n", round);
        std::fflush(stdout);
        if (once)
            return 0;
    }
}
