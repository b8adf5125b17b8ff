#include "billing/time_entry_panel.h"

#include "frame/release_button.h"

TimeEntryPanel::TimeEntryPanel(QWidget* parent)
    : Panel(parent, "Picture1", TwipsRect(36, 3060, 5160, 1848))
{
    // Created in tab order: the hours box is the first stop of the window.
    InHrs = MakeTextBox(this, "InHrs", TwipsRect(72, 756, 552, 300), 4);
    InMins = MakeTextBox(this, "InMins", TwipsRect(1332, 756, 552, 300), 2);
    Label6[0] = MakeCaption(this, "Label6_0", QStringLiteral("Bill Client"),
                            TwipsRect(72, 72, 1416, 264), true);
    InClient = MakeValueLabel(this, "InClient", TwipsRect(72, 360, 3972, 300));
    InClientSelect = MakeButton(this, "InClientSelect", QStringLiteral("Select"),
                                TwipsRect(4104, 360, 984, 300));
    Label6[1] = MakeCaption(this, "Label6_1", QStringLiteral("Hours"),
                            TwipsRect(684, 864, 768, 264), true);
    Label6[2] = MakeCaption(this, "Label6_2", QStringLiteral("Minutes"),
                            TwipsRect(1944, 864, 768, 264), true);
    InSave = MakeButton(this, "InSave", QStringLiteral("Save"), TwipsRect(4104, 684, 984, 696));
    Label6[3] = MakeCaption(this, "Label6_3", QStringLiteral("For work by"),
                            TwipsRect(72, 1152, 1740, 264), true);
    InStaff = MakeValueLabel(this, "InStaff", TwipsRect(72, 1404, 3972, 300));
    inStaffSelect = MakeButton(this, "inStaffSelect", QStringLiteral("Select"),
                               TwipsRect(4104, 1404, 984, 300));
}
