// What the reading commands print, in process: a small table in each format,
// names holding what CSV quotes, JSON escapes or a text line cannot show, an
// empty amount; and the writer of long listings giving the same bytes as the
// whole-table formatter, its rows put in key order or written as they came.

#include "cli/table_output.h"
#include "cli/table_writer.h"

#include "support/test_registry.h"

#include <QtTest>

#include <utility>
#include <vector>

// Lets QTest data columns and QFETCH carry the output format.
Q_DECLARE_METATYPE(OutputFormat)

namespace {

// A row as a listing hands it to the writer: the key it is sorted by and its name and amount
// cells.
struct KeyedRow {
    // Sort key; rows of equal key must keep the order they came in.
    qint64 key;
    QStringList cells;
};

// The third value marks a numeric column: in the expected bytes Amount is right-aligned in text
// and written unquoted in JSON, while Name is a JSON string.
const std::vector<TableColumn> kColumns{
    {QStringLiteral("name"), QStringLiteral("Name"), false},
    {QStringLiteral("amount"), QStringLiteral("Amount"), true},
};

// The rows in the order a listing reads them; keys 0..4, two rows of key 2
// in the order they must keep.
std::vector<KeyedRow> RowsAsRead()
{
    // Each name holds something a format must handle: a comma, quotes, line breaks, nothing at
    // all, non-ASCII letters beside an empty amount, a tab and a backslash.
    return {
        {3, {QStringLiteral("Smith, John"), QStringLiteral("12.50")}},
        {1, {QStringLiteral("Say \"hi\""), QStringLiteral("-3.00")}},
        {2, {QStringLiteral("Line\nbreak\r"), QStringLiteral("0.00")}},
        {0, {QString(), QStringLiteral("7.25")}},
        {2, {QString::fromUtf8("Zoë Ørsted"), QString()}},
        {4, {QStringLiteral("Tab\there\\"), QStringLiteral("100.00")}},
    };
}

// Drops the keys and keeps the rows' order.
std::vector<QStringList> CellsOf(const std::vector<KeyedRow>& rows)
{
    std::vector<QStringList> cells;
    for (const KeyedRow& row : rows)
        cells.push_back(row.cells);
    return cells;
}

std::vector<QStringList> RowsInKeyOrder()
{
    const std::vector<QStringList> read = CellsOf(RowsAsRead());
    // A stable sort by key: key 0 is read[3], key 1 read[1], the two rows of key 2 read[2] then
    // read[4] as they were read, key 3 read[0] and key 4 read[5].
    return {read[3], read[1], read[2], read[4], read[0], read[5]};
}

Table Listing(std::vector<QStringList> rows)
{
    // A table named items with no fields and no total, the shape the writer's output is compared
    // with.
    return Table{QStringLiteral("items"), {}, kColumns, std::move(rows), std::nullopt};
}

} // namespace

class TableOutputTest : public QObject {
    Q_OBJECT
private slots:
    void formatTable_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QByteArray>("bytes");
        // Text shows the tab and the line breaks as spaces, pads names to the widest, ends a row
        // with an empty amount right after its name, shows no client field, and prints the given
        // total 116.75, which matches 7.25 - 3.00 + 0.00 + 12.50 + 100.00.
        QTest::newRow("text") << OutputFormat::Text
                              << QByteArray("Name         Amount\n"
                                            "               7.25\n"
                                            "Say \"hi\"      -3.00\n"
                                            "Line break     0.00\n"
                                            "Zo\xc3\xab \xc3\x98rsted\n"
                                            "Smith, John   12.50\n"
                                            "Tab here\\    100.00\n"
                                            "Total        116.75\n");
        // CSV quotes only names holding a comma, a quote or a line break, leaves the tab and
        // backslash bare, writes empty cells as nothing, and carries neither the client field nor
        // the total.
        QTest::newRow("csv") << OutputFormat::Csv
                             << QByteArray("name,amount\r\n"
                                           ",7.25\r\n"
                                           "\"Say \"\"hi\"\"\",-3.00\r\n"
                                           "\"Line\nbreak\r\",0.00\r\n"
                                           "Zo\xc3\xab \xc3\x98rsted,\r\n"
                                           "\"Smith, John\",12.50\r\n"
                                           "Tab\there\\,100.00\r\n");
        QTest::newRow("json") << OutputFormat::Json
                              << QByteArray("{\"client\":\"Acme \\\"A\\\"\",\"items\":[\n"
                                            "{\"name\":null,\"amount\":7.25},\n"
                                            "{\"name\":\"Say \\\"hi\\\"\",\"amount\":-3.00},\n"
                                            "{\"name\":\"Line\\u000abreak\\u000d\",\"amount\":0.00},\n"
                                            "{\"name\":\"Zo\xc3\xab \xc3\x98rsted\",\"amount\":null},\n"
                                            "{\"name\":\"Smith, John\",\"amount\":12.50},\n"
                                            "{\"name\":\"Tab\\u0009here\\\\\",\"amount\":100.00}],"
                                            "\"total\":116.75}\n");
    }
    void formatTable()
    {
        QFETCH(OutputFormat, format);
        QFETCH(QByteArray, bytes);
        // The same table for all three formats: rows in key order, one field whose value holds
        // quotes, and a total.
        Table table = Listing(RowsInKeyOrder());
        table.fields = {{QStringLiteral("client"), QStringLiteral("Acme \"A\"")}};
        table.total = TableTotal{QStringLiteral("total"), QStringLiteral("Total"), QStringLiteral("116.75")};
        QCOMPARE(FormatTable(table, format), bytes);
    }

    // A total with other columns' totals in their places, and one not known:
    // blank in text, null in JSON; CSV carries the rows alone.
    void columnTotals_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << OutputFormat::Text
                              << QByteArray("Name   Early  Late\n"
                                            "Acme    1.00\n"
                                            "Total   1.00\n");
        QTest::newRow("csv") << OutputFormat::Csv
                             << QByteArray("name,early,late\r\nAcme,1.00,\r\n");
        QTest::newRow("json") << OutputFormat::Json
                              << QByteArray("{\"items\":[\n{\"name\":\"Acme\",\"early\":1.00,\"late\":null}],"
                                            "\"total_early\":1.00,\"total\":null}\n");
    }
    void columnTotals()
    {
        QFETCH(OutputFormat, format);
        QFETCH(QByteArray, bytes);
        // The total's own value is empty and comes out as a null "total"; its per-column list puts
        // 1.00 under Early, written in JSON as total_ plus the column's key, while Late's empty
        // total gets no JSON key at all.
        Table table{QStringLiteral("items"),
                    {},
                    {{QStringLiteral("name"), QStringLiteral("Name")},
                     {QStringLiteral("early"), QStringLiteral("Early"), true},
                     {QStringLiteral("late"), QStringLiteral("Late"), true}},
                    {{QStringLiteral("Acme"), QStringLiteral("1.00"), QString()}},
                    TableTotal{QStringLiteral("total"), QStringLiteral("Total"), QString(),
                               {QString(), QStringLiteral("1.00"), QString()}}};
        QCOMPARE(FormatTable(table, format), bytes);
    }

    // The writer against the formatter, for the same columns and rows.
    void tableWriter_data()
    {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<bool>("sorting");
        QTest::addColumn<bool>("someRows");
        const std::pair<const char*, OutputFormat> formats[] = {
            {"text", OutputFormat::Text}, {"csv", OutputFormat::Csv}, {"json", OutputFormat::Json}};
        for (const auto& [name, format] : formats) {
            // Three cases per format, nine rows in all; an empty writer is tried only with sorting
            // on.
            QTest::addRow("%s, put in key order", name) << format << true << true;
            QTest::addRow("%s, as they came", name) << format << false << true;
            QTest::addRow("%s, no rows", name) << format << true << false;
        }
    }
    void tableWriter()
    {
        QFETCH(OutputFormat, format);
        QFETCH(bool, sorting);
        QFETCH(bool, someRows);
        const std::vector<KeyedRow> rows = someRows ? RowsAsRead() : std::vector<KeyedRow>{};
        TableWriter writer(QStringLiteral("items"), kColumns, format, sorting);
        for (const KeyedRow& row : rows) {
            const QByteArray name = row.cells[0].toUtf8();
            const QByteArray amount = row.cells[1].toUtf8();
            // Cells go in as UTF-8 bytes, one view per column.
            const QByteArrayView cells[] = {name, amount};
            writer.Row(row.key, cells);
        }
        // RowsAsRead starts with keys 3 then 1, so a writer given them reports it is out of order;
        // with no rows it stays in order.
        QCOMPARE(writer.InOrder(), !someRows);
        const std::vector<QStringList> expected =
            !someRows ? std::vector<QStringList>{} : sorting ? RowsInKeyOrder() : CellsOf(rows);
        QCOMPARE(writer.Finish(), FormatTable(Listing(expected), format));
    }

    // Rows of equal keys are in order; one key smaller than the last is not.
    void writerTellsOrder()
    {
        TableWriter writer(QStringLiteral("items"), kColumns, OutputFormat::Csv, false);
        const QByteArray cell("x");
        const QByteArrayView cells[] = {cell, cell};
        // Keys -5, 0, 0, 7 never fall, equal keys included, so the order holds.
        for (const qint64 key : {-5, 0, 0, 7})
            writer.Row(key, cells);
        QVERIFY(writer.InOrder());
        // 6 after 7 breaks the order, and the later 8 does not restore it.
        writer.Row(6, cells);
        writer.Row(8, cells);
        QVERIFY(!writer.InOrder());
    }

    // A row's CSV line, given whole, is written as it is, in its row's place.
    void csvLineIsCopiedWhole()
    {
        TableWriter writer(QStringLiteral("items"), kColumns, OutputFormat::Csv, true);
        const QByteArray name("b"), amount("2.00");
        const QByteArrayView cells[] = {name, amount};
        // The line for key 2 is given whole, with quotes plain formatting would not add; sorted,
        // key 1's formatted line comes first and key 2's given line is copied as it is.
        writer.Row(2, cells, "\"b\",2.00\r\n");
        writer.Row(1, cells);
        QCOMPARE(writer.Finish(), QByteArray("name,amount\r\nb,2.00\r\n\"b\",2.00\r\n"));
    }

    void fields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("json");
        // The text column is the input; CSV quotes a field only for a comma, a quote, CR or LF,
        // doubling inner quotes.
        QTest::newRow("plain") << "Acme Ltd" << "Acme Ltd" << "\"Acme Ltd\"";
        QTest::newRow("empty") << "" << "" << "\"\"";
        QTest::newRow("comma") << "a,b" << "\"a,b\"" << "\"a,b\"";
        QTest::newRow("quotes") << "\"q\"" << "\"\"\"q\"\"\"" << "\"\\\"q\\\"\"";
        QTest::newRow("CR alone") << "a\rb" << "\"a\rb\"" << "\"a\\u000db\"";
        QTest::newRow("LF alone") << "a\nb" << "\"a\nb\"" << "\"a\\u000ab\"";
        // A backslash needs no CSV quoting but is doubled in JSON.
        QTest::newRow("backslash") << "a\\b" << "a\\b" << "\"a\\\\b\"";
        // Control characters pass through CSV bare; JSON escapes each one.
        QTest::newRow("control") << QString(QChar(0x01)) + "\x1f" << QString(QChar(0x01)) + "\x1f"
                                 << "\"\\u0001\\u001f\"";
        // U+2028 and U+2029 stay as they are in CSV but are escaped in JSON.
        QTest::newRow("line and paragraph separators")
            << QString::fromUtf8("a\u2028b\u2029") << QString::fromUtf8("a\u2028b\u2029")
            << "\"a\\u2028b\\u2029\"";
        // Other non-ASCII, a character outside the Basic Multilingual Plane included, is kept
        // unescaped in both.
        QTest::newRow("non-ASCII kept") << QString::fromUtf8("Zoë ☃ \U0001F600")
                                        << QString::fromUtf8("Zoë ☃ \U0001F600")
                                        << QString::fromUtf8("\"Zoë ☃ \U0001F600\"");
    }
    void fields()
    {
        QFETCH(QString, text);
        QFETCH(QString, csv);
        QFETCH(QString, json);
        // Both escapers are checked on the same input, the text column.
        QCOMPARE(CsvField(text), csv);
        QCOMPARE(JsonString(text), json);
    }
};

FENDREL_TEST(TableOutputTest)
#include "table_output_test.moc"
