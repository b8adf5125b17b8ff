/*
 * Holds the quick help as two constant tables and answers lookups on them. On a pointer move, a
 * control's object name goes to HoverKeyOf, which returns its key from kControls. That key,
 * together with the current caption of the button that CaptionControlOf names, goes to
 * HelpTextFor. HelpTextFor scans the text rows in order and returns the first row whose key
 * matches and whose caption condition fits. Both tables have static storage, so the views that the
 * functions return stay valid for the whole run.
 */
#include "core/values/help_table.h"

#include <algorithm>
#include <array>

namespace {

// Paragraphs are joined by kHelpParagraphBreak, spelled out so that each body
// stays one literal.
constexpr std::array kRows = {
    HelpRow{u"", CaptionRow::Any, u"", u""},
    HelpRow{u"t1", CaptionRow::Any, u"Total Outstanding",
            u"Shows the total charges due from all clients."},
    HelpRow{u"rec", CaptionRow::Any, u"Recalculate",
            u"Recalculates all client bills and total outstanding based on current charge rates."},
    HelpRow{u"save", CaptionRow::Any, u"Save Charge.",
            u"Bills selected client for the time entered at the rate for the selected Dept. or "
            u"staff member."
            u"\r\n\r\n"
            u"Keyboard shortcut - Enter."},
    HelpRow{u"is2", CaptionRow::Any, u"Select Dept.",
            u"Select the staff or Dept. to charge for."
            u"\r\n\r\n"
            u"Keyboard shortcut - Down Arrow."},
    HelpRow{u"is1", CaptionRow::Any, u"Select Client",
            u"Select the client to charge."
            u"\r\n\r\n"
            u"Keyboard shortcut - Up Arrow."},
    HelpRow{u"is", CaptionRow::Any, u"Dept. to bill for",
            u"Click \"Select\" or type down arrow to select."},
    HelpRow{u"ic", CaptionRow::Any, u"Client to be Billed",
            u"Click \"Select\" or type up arrow to select."},
    HelpRow{u"su", CaptionRow::Any, u"Update Charge Rate",
            u"Updates the charge rate for the selected Dept. or staff member."
            u"\r\n\r\n"
            u"Does not alter charges already entered unless you click Recalculate."},
    HelpRow{u"cb", CaptionRow::Any, u"Client Charges to Date",
            u"Shows the total charges for the selected client."},
    HelpRow{u"ci", CaptionRow::Any, u"Itemize Client Charges",
            u"Displays a printable list of the charges for the selected client."},
    HelpRow{u"si", CaptionRow::Any, u"Itemize Charge Rates",
            u"Displays a printable list of the charge rates for all departments."},
    // The totals listing has always carried the client listing's title.
    HelpRow{u"ti", CaptionRow::Any, u"Itemize Client Charges",
            u"Displays a printable list of the totals for all clients."},
    HelpRow{u"cr", CaptionRow::Any, u"Reset Charges",
            u"Resets the charges for the selected client to zero."
            u"\r\n\r\n"
            u"Use after client has been billed."},
    HelpRow{u"h", CaptionRow::Any, u"Quick Help",
            u"Shows help for the item the mouse is over."
            u"\r\n\r\n"
            u"You can also click on this help panel to minimize the program to the system tray."
            u"\r\n\r\n"
            u"If you use the Windows Magnifier, you can freeze this display while you read it. "
            u"Hold down the Ctrl key to move the mouse here without the help changing."},
    HelpRow{u"sn", CaptionRow::Any, u"Staff Member or Department Name",
            u"Enter the name of the staff member or department with the charge rate per hour and "
            u"click add (or hit Enter)."},
    HelpRow{u"cn", CaptionRow::Any, u"Client Name",
            u"Type clients name and click add (or hit enter) to add clients."},
    HelpRow{u"sd", CaptionRow::Any, u"Delete Staff Member or Department",
            u"Deletes the selected staff member or department."},
    HelpRow{u"cd", CaptionRow::Any, u"Delete Client", u"Deletes the selected client."},
    HelpRow{u"ss", CaptionRow::Select, u"Select Staff Member or Department Name",
            u"Selects an existing staff member or department to update the charge rate."},
    HelpRow{u"ss", CaptionRow::Other, u"Clear Selection",
            u"Clears the name and charge rate fields for adding a new Dept. or staff member."},
    HelpRow{u"cs", CaptionRow::Select, u"Select Client",
            u"Selects an existing client to check charges to date."},
    HelpRow{u"cs", CaptionRow::Other, u"Clear Selection",
            u"Clears the selected client to add a new one."},
    HelpRow{u"sc", CaptionRow::Any, u"Staff Member or Department Charge Rate",
            u"This is the amount you bill clients per hour for this staff member or department."
            u"\r\n\r\n"
            u"Enter a number only. For example 75.00 Do not include currency symbol."
            u"\r\n\r\n"
            u"USA number format only - Use . for the decimal symbol."},
    HelpRow{u"sa", CaptionRow::Any, u"Add New Staff Member or Department",
            u"Adds the new staff member or department and charge rate entered above."},
    HelpRow{u"ca", CaptionRow::Any, u"Add New Client", u"Adds the new client entered above."},
};

// Entries with an empty key are panel backgrounds: HoverKeyOf returns an empty view for them, and
// HelpTextFor matches that to the first text row, whose title and body are empty. A control
// missing from this list yields nullopt instead. Object names are compared exactly, letter case
// included, so each entry must match its widget's object name character for character. Three
// controls share the key "h".
constexpr std::array kControls = {
    HoverControl{u"ClientFrame", u""},
    HoverControl{u"StaffFrame", u""},
    HoverControl{u"Picture1", u""},
    HoverControl{u"Picture3", u""},
    HoverControl{u"ClientAdd", u"ca"},
    HoverControl{u"ClientSelect", u"cs"},
    HoverControl{u"ClientDelete", u"cd"},
    HoverControl{u"ClientReset", u"cr"},
    HoverControl{u"ClientNameBox", u"cn"},
    HoverControl{u"ClientBill", u"cb"},
    HoverControl{u"StaffAdd", u"sa"},
    HoverControl{u"StaffSelect", u"ss"},
    HoverControl{u"StaffDelete", u"sd"},
    HoverControl{u"StaffUpdate", u"su"},
    HoverControl{u"StaffNameBox", u"sn"},
    HoverControl{u"StaffCostBox", u"sc"},
    HoverControl{u"InClient", u"ic"},
    HoverControl{u"InClientSelect", u"is1"},
    HoverControl{u"InSave", u"save"},
    HoverControl{u"InStaff", u"is"},
    HoverControl{u"inStaffSelect", u"is2"},
    HoverControl{u"Itemize0", u"ci"},
    HoverControl{u"Itemize1", u"si"},
    HoverControl{u"Itemize2", u"ti"},
    HoverControl{u"Total", u"t1"},
    HoverControl{u"ReCalc", u"rec"},
    HoverControl{u"Helpframe", u"h"},
    HoverControl{u"HelpLabel0", u"h"},
    HoverControl{u"HelpLabel1", u"h"},
};

} // namespace

// The returned spans view the static arrays directly, with no copy.
std::span<const HelpRow> HelpRows()
{
    return kRows;
}

std::span<const HoverControl> HoverControls()
{
    return kControls;
}

// The search is linear in table order and takes the first exactly equal object name; no name
// appears twice in kControls.
std::optional<QStringView> HoverKeyOf(QStringView objectName)
{
    const auto found = std::find_if(kControls.begin(), kControls.end(), [&](const HoverControl& c) {
        return c.control == objectName;
    });
    if (found == kControls.end())
        return std::nullopt;
    // The view points into the static table, so it outlives any caller.
    return found->key;
}

// Only "cs" and "ss" have both a Select row and an Other row in the text table, so only those two
// keys name a button; every other key gets an empty view.
QStringView CaptionControlOf(QStringView key)
{
    if (key == u"cs")
        return u"ClientSelect";
    if (key == u"ss")
        return u"StaffSelect";
    return {};
}

// With no caption given, the caption is empty rather than "Select", so a two-row key falls to its
// Other row: HelpTextFor(u"cs") gives "Clear Selection".
std::optional<HelpText> HelpTextFor(QStringView key, QStringView caption)
{
    const CaptionRow row = caption == kSelectCaption ? CaptionRow::Select : CaptionRow::Other;
    // A row with the right key but a condition that does not fit is skipped rather than ending the
    // search, which is how a two-row key reaches its second row.
    for (const HelpRow& candidate : kRows) {
        if (candidate.key != key)
            continue;
        // For example, "ss" with caption "Select" matches the first "ss" row and gives "Select
        // Staff Member or Department Name"; with any other caption it skips that row and gives
        // "Clear Selection".
        if (candidate.when == CaptionRow::Any || candidate.when == row)
            return HelpText{candidate.title.toString(), candidate.body.toString()};
    }
    // A key with no row, such as "xyz", ends here; the empty key does not, because the table's
    // first row has it.
    return std::nullopt;
}
