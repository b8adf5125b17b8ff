#pragma once
// The quick help as plain data: which control of the main window hands which
// key to the help panel when the pointer moves over it, and the title and body
// the panel shows for each key. Controls are named by their object names; no
// widget is known here.

#include <QString>
#include <QStringView>
#include <optional>
#include <span>

// A body of several paragraphs has one empty line between them.
inline constexpr QStringView kHelpParagraphBreak = u"\r\n\r\n";

// The caption of a Select button that chooses between a key's two rows.
inline constexpr QStringView kSelectCaption = u"Select";

struct HelpText {
    QString title;
    QString body;
};

// For the keys whose texts follow a Select button: which caption a row is for.
enum class CaptionRow { Any, Select, Other };

struct HelpRow {
    QStringView key;
    CaptionRow when;
    QStringView title;
    QStringView body;
};

struct HoverControl {
    QStringView control; // object name
    QStringView key;     // "" for a panel background
};

// Every row of the text table, the empty key's included.
std::span<const HelpRow> HelpRows();

// Every control that sends a key on a mouse move over it.
std::span<const HoverControl> HoverControls();

// The key of a control, by object name; nullopt for a control that sends
// nothing, so that moving over it leaves the panel as it is.
std::optional<QStringView> HoverKeyOf(QStringView objectName);

// The object name of the button whose caption picks the row of a key
// ("ClientSelect" for "cs"); empty when the key has one row only.
QStringView CaptionControlOf(QStringView key);

// The texts for a key, compared exactly, letter case included. For a key with
// two rows, `caption` is the caption its button has now: exactly "Select" takes
// the select row, anything else the other. nullopt for a key not in the table.
std::optional<HelpText> HelpTextFor(QStringView key, QStringView caption = {});
