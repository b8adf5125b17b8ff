// A window module built against another layout of the entry: the program
// must refuse it without calling it.

#include "app/gui_module_entry.h"

extern "C" __attribute__((visibility("default"))) const GuiEntry fendrel_gui_entry{kGuiEntryVersion + 1,
                                                                                 nullptr};
