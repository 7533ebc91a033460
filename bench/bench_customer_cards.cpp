// A page of 100 customers as the list's cards, built and painted, against as
// many cards of plain labels holding the same texts, in the same run.
#include "ratio_reporter.h"

#include "modules/customers/customer_card.h"
#include "modules/customers/customer_fields.h"
#include "modules/customers/customer_view_screen.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace {

// Times making and painting a page of customer cards, once with CustomerCard and once with frames
// of plain labels as the baseline. Both benchmarks go through buildAndPaint, which takes the card
// maker as a function, so the rows, grid, card size and image are the same and only the cards
// differ. The rows are made once and shared by both. main then runs the two as a pair, with the
// plain cards as the second name.
constexpr int cardCount = 100;
// Must divide cardCount evenly: the page height uses cardCount / columns, and integer division
// would leave no room for a last, partly filled row.
constexpr int columns = 4;
constexpr int cardWidth = 342;
constexpr int cardHeight = 320;

// Varies the rows by the remainders of the id, so the page is mixed yet the same on each run. Id
// 7, for example, has remainder 3 by 4, so it is no business and its organization is a single
// space; remainder 1 by 3 makes its last transaction a Payment, of 7 * 125 = 875.
Json::Array makeCustomers()
{
    const char *organizations[] = {"Harbor Dental Group", "Maple Leaf Logistics", "Greenway Property Management", " "};
    const char *types[] = {"Invoice", "Payment", "Invoice"};
    Json::Array rows;
    for (int id = 1; id <= cardCount; ++id) {
        Json::Object row{{"id", id},
                         {"organization_id", 1},
                         {"account_id", 4000 + id},
                         {"is_business", id % 4 == 3 ? 0 : 1},
                         {"organization_name", organizations[id % 4]},
                         {"salutation", id % 2 ? "mr" : "ms"},
                         {"name", Json::fromQString(QStringLiteral("Customer %1 Example").arg(id))},
                         {"email", Json::fromQString(QStringLiteral("office%1@customer.example").arg(id))},
                         {"phone", Json::fromQString(QStringLiteral("+1 416 555 %1").arg(1000 + id))},
                         {"billing_start_date", "2026-09-01"},
                         {"updated_at", "2026-12-14T15:20:00.000000Z"}};
        // Each fifth customer has false in place of the transaction object, so 20 of the 100 cards
        // take the path without a transaction.
        if (id % 5 == 0)
            row["last_transaction"] = false;
        else
            row["last_transaction"] = Json::Object{{"amount", id * 125}, {"type", types[id % 3]}};
        rows.push_back(std::move(row));
    }
    return rows;
}

// The array lives until the program ends, so cards may be given references into it, and later
// passes pay nothing for making the rows.
const Json::Array &customers()
{
    static const Json::Array rows = makeCustomers();
    return rows;
}

// The same texts as a customer card, each in a plain label.
QWidget *plainCard(const Json::Object &customer, const CustomerCard::Labels &labels)
{
    using CustomerFields::textOrEmpty;
    // Made without a parent: the caller's grid hands it to the page, which deletes it. The labels
    // and the column layout belong to the card and go with it.
    auto *card = new QFrame;
    card->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(card);
    const QString organization = textOrEmpty(customer, "organization_name");
    const CustomerFields::LastTransaction last = CustomerFields::lastTransaction(customer);
    // Always 14 texts. After a payment the last one is empty but still gets its label, so the
    // number of widgets does not depend on the row.
    const QStringList texts = {CustomerViewScreen::capitalizeFirstLetter(organization),
                               labels.accountId,
                               textOrEmpty(customer, "account_id"),
                               labels.name,
                               CustomerViewScreen::capitalizeFirstLetter(textOrEmpty(customer, "salutation")) +
                                   QLatin1Char(' ') + textOrEmpty(customer, "name"),
                               labels.billingStartDate,
                               textOrEmpty(customer, "billing_start_date"),
                               labels.accountSummary,
                               QStringLiteral("$") + CustomerFields::amountText(last.amount),
                               labels.email,
                               textOrEmpty(customer, "email"),
                               labels.phone,
                               textOrEmpty(customer, "phone"),
                               last.isPayment() ? QString() : labels.addPayment};
    for (const QString &text : texts)
        column->addWidget(new QLabel(text, card));
    return card;
}

using MakeCard = std::function<QWidget *(const Json::Object &, int, const CustomerCard::Labels &)>;

// Builds the page of cards in a grid, lays it out and paints it once.
void buildAndPaint(benchmark::State &state, const MakeCard &make)
{
    const CustomerCard::Labels labels = CustomerCard::Labels::translated();
    // Each card takes its size plus the 8 pixels of grid spacing: 4 * 350 = 1400 wide and 25 * 328
    // = 8200 high.
    const QSize size(columns * (cardWidth + 8), (cardCount / columns) * (cardHeight + 8));
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The page is dropped at the end of each pass, inside the timing, so deleting the cards
        // counts as well as building them.
        auto page = std::make_unique<QWidget>();
        auto *grid = new QGridLayout(page.get());
        grid->setSpacing(8);
        int index = 0;
        for (const Json::Value &row : customers()) {
            QWidget *card = make(row.get_object(), index, labels);
            // A fixed size gives both kinds of card the same area to paint, whatever size their
            // contents would ask for.
            card->setFixedSize(cardWidth, cardHeight);
            // Fills row by row: index 5 lands in row 1, column 1. Adding the card also makes the
            // page its parent.
            grid->addWidget(card, index / columns, index % columns);
            ++index;
        }
        page->resize(size);
        // The page is not shown; render() activates its layout first and then draws it with its
        // children.
        page->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// Baseline: plain labels with the same texts.
void BM_PlainLabelCards(benchmark::State &state)
{
    buildAndPaint(state, [](const Json::Object &customer, int, const CustomerCard::Labels &labels) {
        return plainCard(customer, labels);
    });
}
BENCHMARK(BM_PlainLabelCards)->Unit(benchmark::kMillisecond);

void BM_CustomerCards(benchmark::State &state)
{
    buildAndPaint(state, [](const Json::Object &customer, int index, const CustomerCard::Labels &labels) {
        return new CustomerCard(customer, index, labels, {}, {});
    });
}
BENCHMARK(BM_CustomerCards)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the QApplication, which picks its platform plugin when constructed; no
    // display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Five repetitions of at least two seconds each, with only their aggregates reported, so a
    // single disturbed run weighs less.
    return runWithRatios(
        argc, argv, {{{"BM_CustomerCards", "BM_PlainLabelCards"}, 3.0}},
        {"--benchmark_repetitions=5", "--benchmark_min_time=2", "--benchmark_report_aggregates_only=true"});
}
