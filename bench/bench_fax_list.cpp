// A fax conversation page of 100 rows in the table: built and painted once,
// with each row's state and owner drop-downs, against the same rows with the
// state and owner names as plain texts in the same table.
#include "ratio_reporter.h"

#include "modules/fax_sms/fax_choice_field.h"
#include "modules/fax_sms/fax_records.h"
#include "modules/fax_sms/fax_states.h"
#include "shared/components/generic_table_widget.h"

#include <QApplication>
#include <QImage>
#include <QStandardPaths>

#include <memory>

namespace {

constexpr int rowCount = 100;
constexpr int employeeCount = 40;

const QStringList columns = {"Contact", "State", "Owner", "Details"};

// The data both benchmarks read: the conversations and the two lists that their status and owner
// ids refer to. It is built once, outside the timing, and only read afterwards.
struct Fixture {
    Json::Array conversations;
    Json::Array states;
    Json::Array employees;

    Fixture()
    {
        // The ids are strings here, while the conversations below hold numbers. Both sides are
        // read through FaxRecords::text before they are compared.
        for (const char *code : {"10", "20", "30", "40"}) {
            const Json::Value status = Json::fromQString(QString::fromLatin1(code));
            states.push_back(Json::Object{{"id", status}, {"name", Json::fromQString(FaxStates::name(status))}});
        }
        for (int id = 1; id <= employeeCount; ++id)
            employees.push_back(Json::Object{{"id", Json::fromQString(QString::number(id))},
                                             {"name", Json::fromQString(QStringLiteral("Employee %1").arg(id))}});
        // The modulo spreads the rows evenly over the 4 states and 40 owners, so every id finds
        // its entry. Row 45 gets status 10 × (1 + 1) = 20, owner 1 + 5 = 6 and a number ending in
        // 0045.
        for (int row = 0; row < rowCount; ++row)
            conversations.push_back(Json::Object{
                {"id", row + 1},
                {"remote", Json::fromQString(QStringLiteral("+1 416 555 %1").arg(row, 4, 10, QLatin1Char('0')))},
                {"status", 10 * (1 + row % 4)},
                {"assigned_to", 1 + row % employeeCount},
                {"messages", Json::Array{Json::Object{{"id", row}}, Json::Object{{"id", row + 1000}}}}});
    }

    // A linear search that returns the first match, or an empty string when the id is not in the
    // list. It runs twice for each plain text row, so its cost is part of the baseline.
    QString nameOf(const Json::Array &items, const QString &id) const
    {
        for (const Json::Value &item : items) {
            if (FaxRecords::text(item.get_object(), "id") == id)
                return FaxRecords::text(item.get_object(), "name");
        }
        return {};
    }
};

// Set in main before the benchmarks start; buildAndPaint dereferences it without a check.
std::unique_ptr<Fixture> current;

// Builds the table, lays it out at 1280 x 800 and paints its first frame.
void buildAndPaint(benchmark::State &state, bool dropDowns)
{
    const Fixture &bench = *current;
    // One image serves all iterations, so its allocation is not timed. Its size also sets the size
    // of the table.
    QImage frame(QSize(1280, 800), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The cells are rebuilt in each iteration because the table takes them by move. Reading
        // the records is therefore timed in both variants, and only the kind of cell differs.
        QList<QVariantList> rows;
        rows.reserve(rowCount);
        for (const Json::Value &entry : bench.conversations) {
            const Json::Object &conversation = entry.get_object();
            const QString status = FaxRecords::text(conversation, "status");
            const QString owner = FaxRecords::text(conversation, "assigned_to");
            const QString remote = FaxRecords::text(conversation, "remote");
            const QString count = QString::number(FaxRecords::messages(conversation).size());
            if (!dropDowns) {
                rows.append({remote, bench.nameOf(bench.states, status), bench.nameOf(bench.employees, owner), count});
                continue;
            }
            // Two new fields per row make 200 widgets per iteration. They are stored as plain
            // QWidget pointers, so both columns carry the same variant type. The contact and
            // message count stay texts, as in the baseline.
            rows.append({remote,
                         QVariant::fromValue<QWidget *>(
                             new FaxChoiceField(QStringLiteral("Status"), bench.states, status, {}, 100)),
                         QVariant::fromValue<QWidget *>(
                             new FaxChoiceField(QStringLiteral("Owner"), bench.employees, owner, {}, 130)),
                         count});
        }
        GenericTableOptions options;
        // Widget cells are allowed only in the variant that has them; the other options are the
        // same for both, to keep the tables comparable.
        options.allowWidgets = dropDowns;
        options.alternateRowColors = false;
        GenericTableWidget table(columns, std::nullopt, std::move(rows), options);
        // Sized before it is shown, so the first layout already has the final width.
        table.resize(frame.size());
        table.show();
        // Delivers the events that showing the table has posted, such as layout requests, so
        // render draws a table that is laid out. The table is a local, so its destruction at the
        // end of the iteration is timed too.
        QCoreApplication::processEvents();
        table.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// Baseline: the same rows as plain texts.
void BM_PlainTextRows(benchmark::State &state)
{
    buildAndPaint(state, false);
}
// Registered without further settings, so the reported name is the bare function name that main
// uses in its pair.
BENCHMARK(BM_PlainTextRows)->Unit(benchmark::kMillisecond);

void BM_FaxTableWithDropDowns(benchmark::State &state)
{
    buildAndPaint(state, true);
}
BENCHMARK(BM_FaxTableWithDropDowns)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this has to come
    // first. The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    current = std::make_unique<Fixture>();
    const int result = runWithRatios(argc, argv, {{{"BM_FaxTableWithDropDowns", "BM_PlainTextRows"}, 2.0}});
    current.reset();
    return result;
}
