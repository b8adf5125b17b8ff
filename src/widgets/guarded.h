#pragma once
// Handlers run their file work through Guarded: a data file that cannot be
// opened, read or written stops the handler with a message, closes whatever
// it had open, and the program keeps running.

#include "core/disk/data_file.h"
#include "widgets/message_box.h"

template <class Body>
bool Guarded(Body&& body)
{
    try {
        body();
        return true;
    } catch (const DataFileError& error) {
        CloseAllSlots();
        ShowMessage(error.UserMessage(), QMessageBox::Warning);
        return false;
    }
}
