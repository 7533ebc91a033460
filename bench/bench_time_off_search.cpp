// The time-off list's search on 5,000 rows with 40 employees, with a date and
// a status filter and the newest-first sort, on every keystroke, against a
// plain lower-case search of the same three texts per row.
#include "ratio_reporter.h"

#include "models/timeoff/time_off_rows.h"

#include <QStringList>

namespace {

// A fixed moment, so that the rows' dates and the date filter select the same rows on every run.
const QDateTime now(QDate(2025, 3, 5), QTime(10, 0));
// Each entry extends the one before, as typing does. The last spans a first and a last name: of
// the 40 employees only Ann Keller contains it.
const QStringList keystrokes{QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("ann"), QStringLiteral("ann "),
                             QStringLiteral("ann k")};

struct Fixture {
    TimeOffRows rows;
    std::vector<TimeOffRow> all;
    Json::Array employees;
};

// Built once, on the first call. Each benchmark calls it before its timed loop, so building the
// rows is not measured, and all of them search the same data.
const Fixture &fixture()
{
    static const Fixture made = [] {
        Fixture fixture;
        const char *firstNames[] = {"Ann", "Bob", "Omar", "Lina", "Sam", "Grace", "Dana", "Ravi"};
        const char *lastNames[] = {"Keller", "Tremblay", "Haddad", "Sato", "Ortega"};
        // Eight first names times five last names give 40 distinct employees: i = 9 is Bob
        // Tremblay with id 109. A higher count would run past the last names.
        for (int i = 0; i < 40; ++i) {
            fixture.employees.push_back(
                Json::Object{{"id", Json::fromQString(QString::number(100 + i))},
                             {"name", Json::fromQString(QStringLiteral("%1 %2").arg(
                                          QLatin1String(firstNames[i % 8]), QLatin1String(lastNames[i / 8])))}});
        }
        fixture.rows.setEmployees(fixture.employees);
        fixture.rows.setLeaveTypes(
            {{QStringLiteral("annual_leave"), QStringLiteral("Annual Leave"), {}},
             {QStringLiteral("medical_appointments"), QStringLiteral("Medical Appointments"), {}},
             {QStringLiteral("unpaid_leave"), QStringLiteral("Unpaid Leave"), {}}});
        // The fourth type is not among the leave types set above, so a quarter of the rows carry a
        // type without a configured label.
        const char *types[] = {"annual_leave", "medical_appointments", "unpaid_leave", "jury_duty"};
        const char *statuses[] = {"pending", "approved", "declined"};
        Json::Array records;
        // Dates step back an hour per row and start over after 900, reaching about 37 days before
        // now. Offsets 0 to 106 fall in March, which makes 642 of the 5,000 rows.
        for (int i = 0; i < 5000; ++i) {
            records.push_back(Json::Object{
                {"id", i},
                {"date", Json::fromQString(now.addSecs(-3600 * (i % 900)).toString(Qt::ISODate))},
                {"type", types[i % 4]},
                {"status", statuses[i % 3]},
                {"employee_id", 100 + i % 40},
                {"availability", Json::fromQString(QStringLiteral("Away for family matters, request %1").arg(i))}});
        }
        fixture.all = TimeOffRows::rowsOf(records, now);
        return fixture;
    }();
    return made;
}

void plainSearch(benchmark::State &state)
{
    const Fixture &data = fixture();
    for (auto _ : state) {
        for (const QString &typed : keystrokes) {
            const QString search = typed.toLower();
            std::size_t kept = 0;
            for (const TimeOffRow &row : data.all) {
                const QString name = data.rows.employeeName(row.employeeId);
                const QString reason = Json::toQString(row.reason.as_string());
                // A row without a type gets an empty label, which matches none of the keystrokes.
                const QString label = row.type ? *row.type : QString();
                // Adds one for a match in any of the texts. The later texts are lowered only when
                // the earlier ones did not match.
                kept += name.toLower().contains(search) || reason.toLower().contains(search) ||
                        label.toLower().contains(search);
            }
            benchmark::DoNotOptimize(kept);
        }
    }
}
BENCHMARK(plainSearch);

// One iteration covers all five keystrokes, as in plainSearch, so the two times can be divided
// directly.
void filteredSearch(benchmark::State &state)
{
    const Fixture &data = fixture();
    TimeOffRows::Filters filters;
    filters.date = QStringLiteral("This Month");
    filters.status = QStringLiteral("pending");
    for (auto _ : state) {
        for (const QString &typed : keystrokes) {
            filters.search = typed;
            benchmark::DoNotOptimize(data.rows.filter(data.all, filters, now));
        }
    }
}
BENCHMARK(filteredSearch);

// For reference: every row reaches the search, with the sort.
void unfilteredSearch(benchmark::State &state)
{
    const Fixture &data = fixture();
    TimeOffRows::Filters filters;
    for (auto _ : state) {
        for (const QString &typed : keystrokes) {
            filters.search = typed;
            benchmark::DoNotOptimize(data.rows.filter(data.all, filters, now));
        }
    }
}
BENCHMARK(unfilteredSearch);

} // namespace

int main(int argc, char **argv)
{
    // The pairs refer to benchmarks by their registered names, here the plain function names, so
    // renaming a function means changing it here too.
    return runWithRatios(argc, argv,
                         {{{"filteredSearch", "plainSearch"}, 2.0}, {{"unfilteredSearch", "plainSearch"}, 0}});
}
