#pragma once
// The fields of a CSV line found in one pass when the line is plain: no
// quote, and no CR or LF before the CR LF that ends it. Nearly every line of
// the dated history is; a line that is not is left to a reader that knows
// the whole of RFC 4180.

#include <QByteArrayView>

// Splits `line` (without its CR LF) at its commas into `fields`, returning
// how many there are, or 0 when the line is not plain or holds more than
// `most` fields: such a line is for the full reader to judge. `ascii` is set
// to whether every byte of the line is ASCII.
int SplitPlainFields(QByteArrayView line, QByteArrayView* fields, int most, bool* ascii);
