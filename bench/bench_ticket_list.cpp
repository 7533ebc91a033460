// A ticket list page of 200 rows in the table: built and painted once, with
// each row's owner avatars and "Edit" button, against the same rows as
// plain texts in the same table.
#include "ratio_reporter.h"

#include "modules/tickets/ticket_display.h"
#include "modules/tickets/ticket_list_parts.h"
#include "shared/local/app_logger.h"

#include <QApplication>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <random>

namespace {

constexpr int rowCount = 200;

const QStringList subjects = {"Printer on 3rd floor offline", "VPN drops every hour", "New laptop for the front desk",
                              "Password reset for the billing portal", "Label printer prints blank labels"};
const QStringList people = {"Ann Keller", "Bob Tremblay", "Omar Haddad", "Lina Sato", "Sam Ortega"};
const QStringList states = {"open", "in_progress", "waiting", "closed"};
const QStringList types = {"hardware", "software", "network", "account_access"};
const QStringList priorities = {"urgent", "high", "medium", "low"};

Json::Object owner(const QString &name)
{
    return Json::Object{{"user", Json::Object{{"name", Json::fromQString(name)}, {"image", ""}}}};
}

// Tickets with an employee and a team of two or three, all drawn as initials.
Json::Array makeTickets()
{
    // The fixed seed gives the same tickets in every run. Braced lists are evaluated from left to
    // right, so the order of the picks is fixed too; adding or moving one changes the values drawn
    // after it.
    std::mt19937 random(7);
    const auto pick = [&random](const QStringList &from) { return from[int(random() % from.size())]; };
    Json::Array tickets;
    for (int row = 0; row < rowCount; ++row) {
        Json::Array members;
        // Even rows get two members and odd rows three. The picks are independent, so a name may
        // come up twice in a team or match the employee.
        for (int member = 0; member < 2 + row % 2; ++member)
            members.push_back(owner(pick(people)));
        // The ids run from 1000 to 1199. The day is 1 + row % 15, padded to two digits: row 0
        // gives 01, row 14 gives 15 and row 15 starts again at 01, so no ticket is created after
        // the fixture's now.
        tickets.push_back(Json::Object{
            {"id", 1000 + row},
            {"ticket_number", Json::fromQString(QStringLiteral("TK-%1").arg(1000 + row))},
            {"subject", Json::fromQString(pick(subjects))},
            {"list_status", Json::fromQString(pick(states))},
            {"list_ticket_types", Json::fromQString(pick(types))},
            {"priority", Json::fromQString(pick(priorities))},
            {"creator_name", Json::fromQString(pick(people))},
            {"created_at",
             Json::fromQString(
                 QStringLiteral("2026-12-%1T09:00:00.000000Z").arg(1 + row % 15, 2, 10, QLatin1Char('0')))},
            {"employee", owner(pick(people))},
            {"team", Json::Object{{"employees", std::move(members)}}},
        });
    }
    return tickets;
}

struct Fixture {
    Json::Array tickets = makeTickets();
    Json::Object priorityMap{{"urgent", "Urgent"}, {"high", "High"}, {"medium", "Medium"}, {"low", "Low"}};
    // A fixed moment, so the days open do not depend on the date of the run. The latest tickets,
    // of 15 December at 09:00, are 27 hours old by then.
    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
};

std::unique_ptr<Fixture> current;

// Builds the table, lays it out at 1280 x 800 and paints its first frame.
void buildAndPaint(benchmark::State &state, bool components)
{
    const Fixture &bench = *current;
    QImage frame(QSize(1280, 800), QImage::Format_ARGB32_Premultiplied);
    // Everything in the body is timed: making the cells, building the table, the first paint and
    // the table's destruction at the end.
    for (auto _ : state) {
        QList<QVariantList> rows;
        rows.reserve(rowCount);
        for (const Json::Value &entry : bench.tickets) {
            const Json::Object &ticket = entry.get_object();
            if (components) {
                rows.append(TicketListParts::tableCells(ticket, bench.priorityMap, bench.now, {}));
                continue;
            }
            // Names are cut at tableOwners; mid() returns the whole list when it is shorter, so a
            // ticket with few owners needs no check.
            QStringList owners;
            for (const TicketDisplay::Owner &person :
                 TicketDisplay::owners(ticket).mid(0, TicketListParts::tableOwners))
                owners.append(person.name);
            // Cells are matched to columns() by position, so their order must follow it. A missing
            // day count becomes 0 and a missing priority name an empty text, so the row keeps its
            // nine cells.
            rows.append({TicketDisplay::daysOpen(ticket, bench.now).value_or(0),
                         TicketDisplay::text(ticket, "ticket_number"), TicketDisplay::text(ticket, "subject"),
                         TicketDisplay::tableStatus(ticket), TicketDisplay::text(ticket, "list_ticket_types"),
                         TicketDisplay::priorityName(bench.priorityMap, ticket).value_or(QString()),
                         owners.join(QStringLiteral(", ")), TicketDisplay::text(ticket, "creator_name"),
                         QStringLiteral("Edit")});
        }
        GenericTableOptions options = TicketListParts::tableOptions();
        // The only option that differs between the two benchmarks; titles, size and the other
        // options are shared.
        options.allowWidgets = components;
        GenericTableWidget table(TicketListParts::columns(), std::nullopt, std::move(rows), options);
        table.resize(frame.size());
        table.show();
        QCoreApplication::processEvents();
        table.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// Baseline: the same rows as plain texts.
void BM_PlainTextTable(benchmark::State &state)
{
    buildAndPaint(state, false);
}
BENCHMARK(BM_PlainTextTable)->Unit(benchmark::kMillisecond);

void BM_TicketTable(benchmark::State &state)
{
    buildAndPaint(state, true);
}
BENCHMARK(BM_TicketTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // The avatars' reads of the store go to a log of their own.
    QTemporaryDir logs;
    // Set before the benchmarks build a table, and taken down by setInstance(nullptr) below while
    // the folder still exists, since logs is destroyed only when main returns.
    AppLogger::setInstance(std::make_unique<AppLogger>(logs.path()));
    current = std::make_unique<Fixture>();
    const int result = runWithRatios(argc, argv, {{{"BM_TicketTable", "BM_PlainTextTable"}, 3.0}});
    current.reset();
    AppLogger::setInstance(nullptr);
    return result;
}
