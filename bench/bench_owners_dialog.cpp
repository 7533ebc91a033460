// The task forms' owners dialog over 2,000 employees: one typed character
// until the filtered rows are painted, against filling and painting a plain
// QListWidget with the same matching names.
#include "ratio_reporter.h"

#include "platform/navigator.h"
#include "shared/components/selection_dialog.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <memory>
#include <optional>
#include <random>

namespace {

constexpr int employeeCount = 2000;
// Must be lower case, since the names are lowered before they are compared with it, and must match
// the key that the dialog benchmark sends.
const QString typed = QStringLiteral("a");

const QStringList firstNames = {"Ann",   "Bob",    "Omar",  "Lina",   "Dana", "Yusuf",  "Keiko", "Marta",
                                "Pedro", "Sophie", "Tariq", "Ingrid", "Chen", "Fatima", "Luca",  "Noor"};
const QStringList lastNames = {"Keller", "Tremblay",  "Haddad", "Sato",    "Whitfield", "Novak",  "Okafor",   "Moreau",
                               "Singh",  "Lindqvist", "Costa",  "Brennan", "Yilmaz",    "Dubois", "Kowalski", "Ito"};

QList<ChoiceItem> makeEmployees()
{
    // The fixed seed repeats the same number sequence in every run. With 16 first and 16 last
    // names there are 256 combinations at most, so names repeat among the 2,000 items; the ids 100
    // to 2099 are what tells them apart.
    std::mt19937 random(45);
    QList<ChoiceItem> items;
    for (int i = 0; i < employeeCount; ++i)
        items.append({QString::number(100 + i), firstNames[int(random() % firstNames.size())] + u' ' +
                                                    lastNames[int(random() % lastNames.size())]});
    return items;
}

struct Fixture {
    Fixture() : employees(makeEmployees())
    {
        // Collects the names the baseline shows, by a search that ignores case. It is done once
        // here, so filtering is not part of the baseline's time.
        for (const ChoiceItem &item : employees) {
            if (item.name.toLower().contains(typed))
                matching.append(item.name);
        }
        window.resize(1280, 900);
        // The navigator is a child of the window, which deletes it; the pointer kept here does not
        // own it.
        navigator = new Navigator(&window);
        navigator->resize(window.size());
        page = new QWidget;
        navigator->open(page);
        window.show();
        // The options the task forms open it with.
        SelectionDialogOptions options;
        options.title = QStringLiteral("Owners");
        options.titleFamily = QStringLiteral("DMSans");
        // The task is kept and not awaited, because the dialog has to stay open while the
        // benchmarks run.
        dialog.emplace(showSelectionDialog(page, employees, {}, options));
        QCoreApplication::processEvents();
        // The lookup goes by object name in the page on top, so it works only after the dialog has
        // opened and its events are handled.
        search = navigator->top()->findChild<QLineEdit *>(QStringLiteral("search"));
        rows = navigator->top()->findChild<QListWidget *>(QStringLiteral("rows"));
        // The plain list and the image both take the size of the dialog's list, so the two
        // benchmarks paint the same area.
        plain.resize(rows->size());
        frame = QImage(rows->size(), QImage::Format_ARGB32_Premultiplied);
    }

    // Closes the dialog in the destructor's body, while the window, the task and the employees are
    // all still alive.
    ~Fixture() { navigator->pop(); }

    QList<ChoiceItem> employees;
    QStringList matching;
    QWidget window;
    Navigator *navigator;
    QWidget *page;
    std::optional<QCoro::Task<std::optional<QStringList>>> dialog;
    QLineEdit *search = nullptr;
    QListWidget *rows = nullptr;
    QListWidget plain;
    QImage frame;
};

std::unique_ptr<Fixture> current;

// Baseline: the matching names filled into a plain list and painted.
void BM_PlainListFillAndPaint(benchmark::State &state)
{
    Fixture &bench = *current;
    for (auto _ : state) {
        // Clearing is timed along with the filling, since replacing the old rows is part of
        // showing a new result.
        bench.plain.clear();
        for (const QString &name : bench.matching)
            bench.plain.addItem(name);
        bench.plain.render(&bench.frame);
        benchmark::DoNotOptimize(bench.frame.constBits());
    }
    state.counters["rows"] = double(bench.matching.size());
}
BENCHMARK(BM_PlainListFillAndPaint);

// One character typed into the empty search field, then the rows painted.
void BM_OwnersDialogTypeAndPaint(benchmark::State &state)
{
    Fixture &bench = *current;
    for (auto _ : state) {
        // Emptying the field brings back the unfiltered list, which is left out of the timing.
        // Each key press then filters from the full 2,000 rows.
        state.PauseTiming();
        bench.search->clear();
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, typed);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, typed);
        // sendEvent delivers straight to the field and returns once the event is handled, so the
        // field needs no keyboard focus. The text in the event, not the key code, is what the
        // field inserts.
        QCoreApplication::sendEvent(bench.search, &press);
        QCoreApplication::sendEvent(bench.search, &release);
        bench.rows->render(&bench.frame);
        benchmark::DoNotOptimize(bench.frame.constBits());
    }
    // Reported under the same counter name as the baseline, so the output shows whether both
    // painted the same number of rows.
    state.counters["rows"] = double(bench.rows->count());
}
BENCHMARK(BM_OwnersDialogTypeAndPaint);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The fixture creates widgets, so it can be built only after the QApplication, and it is reset
    // below before the application is destroyed.
    current = std::make_unique<Fixture>();
    const int result = runWithRatios(argc, argv, {{{"BM_OwnersDialogTypeAndPaint", "BM_PlainListFillAndPaint"}, 2.0}});
    current.reset();
    return result;
}
