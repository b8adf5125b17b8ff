// How long the pick list takes to open over a large clients folder: the real
// window, offscreen, from its construction until its list has been painted,
// beside the floor measured on the same folder in the same run (listing the
// folder with readdir() and sorting the names, nothing else), medians of
// interleaved runs, and how both grow with the folder.
//
//   ./build/bench/pick_list_bench [files ...]     (default: 1000 10000 100000)

#include "bench_support.h"
#include "accounts/pick_list.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Empty account files with names of mixed case and length.
void MakeFolder(const QString& folder, int files)
{
    for (int i = 0; i < files; ++i) {
        const QString name = (i % 3 == 0 ? QStringLiteral("client %1") : QStringLiteral("Client %1 Ltd"))
                                 .arg(i * 7919 % files);
        const int fd = ::open(QFile::encodeName(folder + name + QStringLiteral(".dat")).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

// The floor: what any program showing the folder's names in order must do.
qsizetype ListAndSort(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    // Letter case aside, ties in exact order.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = QString::compare(a, b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return names.size();
}

// Counts the paintings of the list, so that the timing ends once it is shown.
class PaintWatch : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Opens the pick list over the folder, waits until its list is painted and
// closes it; returns the rows it showed.
int OpenPickList(const QString& folder)
{
    QLineEdit nameBox;
    QString current;
    Money value;
    PickListSetup setup{"ClientPicklist", 4116, 4008, folder, &nameBox,
                        &current, &value, [] {}, QString(), QString()};
    PickList window(setup);
    PaintWatch watch;
    window.List1->viewport()->installEventFilter(&watch);
    window.show();
    while (watch.paints == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const int rows = window.List1->model()->rowCount();
    window.close();
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::vector<SizedFigure> rows;
    for (const int files : SizesFrom(argc, argv, {1000, 10000, 100000})) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        MakeFolder(folder, files);
        qsizetype listed = ListAndSort(folder); // warms the folder's cache
        int shown = OpenPickList(folder);
        rows.push_back(TakeTurns(files, files > 50000 ? 5 : 15, [&] { listed = ListAndSort(folder); },
                                 [&] { shown = OpenPickList(folder); }));
        if (shown != listed)
            std::printf("  (the list showed %d names of %lld files)\n", shown,
                        static_cast<long long>(listed));
    }
    std::printf("pick list, medians of 15 (5 above 50,000 files) interleaved runs\n");
    PrintGrowth("files", rows);
    return 0;
}
