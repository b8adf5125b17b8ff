#pragma once
// A read of the data folder that no writing action cut through.

#include "core/reading/committed_view.h"

#include <QString>
#include <functional>

// Runs `read` on a fresh view of `dataFolder` until no writing action began
// or ended in it while `read` ran (each one writes and removes its journal in
// the data folder, which changes the folder's time stamps). False when the
// folder kept changing through every try. Throws what `read` throws.
bool ReadSettled(const QString& dataFolder, const std::function<void(const CommittedView&)>& read);
