// Running one writing action as a journaled change: commit when its body
// returns, put every file back when it or the commit fails.

#include "core/journal/journal.h"

namespace {

void RunAllOrNothing(JournaledChange& change,
                     const std::function<void(JournaledChange&)>& body)
{
    try {
        body(change);
        change.Commit();
    } catch (DataFileError& error) {
        if (!change.Undo())
            error.SetUndoPending();
        throw;
    }
}

} // namespace

void AllOrNothing(const QString& dataFolder, const std::function<void(JournaledChange&)>& body)
{
    JournaledChange change(dataFolder);
    RunAllOrNothing(change, body);
}

void AllOrNothing(OpenDataSet& tree, const std::function<void(JournaledChange&)>& body)
{
    JournaledChange change(tree);
    RunAllOrNothing(change, body);
}
