// Recalculates the office in the data folder given as its argument again and
// again, switching the rates between their two versions before each run, and
// says "round N" after each complete run. The kill test stops it with SIGKILL
// somewhere in the middle. With "once" as its second argument it runs once
// with the rates as they are; with "rename:N" it does the same but kills
// itself just before its Nth rename (the first is the journal's, the next
// ones put the new account files in place).

#include "core/actions/recalculation.h"
#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"

#include "recalc_fixture.h"

#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const Office office{QString::fromLocal8Bit(argv[1])};
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    const bool once = !mode.isEmpty();
    if (mode.startsWith("rename:")) {
        const long at = mode.mid(7).toLong();
        SetFileCallHook([at, renames = 0L](const char* call) mutable {
            if (std::strcmp(call, "rename") == 0 && ++renames == at)
                std::raise(SIGKILL);
            return 0;
        });
    }
    for (int round = 0;; ++round) {
        if (!once)
            WriteBusyRates(office, round % 2);
        try {
            RecalculateBills(DataFoldersIn(office.data),
                             ListDataFiles(office.clients(), UnreadableFolder::Throws), QString(),
                             QDateTime::currentDateTime());
        } catch (const DataFileError& error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.UserMessage()));
            return 1;
        }
        std::printf("round %d\n", round);
        std::fflush(stdout);
        if (once)
            return 0;
    }
}
