#pragma once
// Text that a screen reader may read, select and move through but never
// change: the value labels, and the listing window's text, whose key filter
// keeps it as it was printed.

class QAccessibleInterface;
class QLabel;
class QPlainTextEdit;

// A value label as static text: named for what it shows (its accessible name),
// even while it shows nothing, with what it shows as its value and its text.
QAccessibleInterface* NewValueLabelAccessible(QLabel* label);

// A multi-line text box whose keys are filtered so that its text never
// changes: read-only text, with its text, selection and caret readable.
QAccessibleInterface* NewListingTextAccessible(QPlainTextEdit* box);
