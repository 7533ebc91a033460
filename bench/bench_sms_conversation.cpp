// A conversation of 2,000 messages opened until its first paint, against a
// column of 2,000 plain labels with the same decoded texts, built and painted
// in the same run.
#include "ratio_reporter.h"

#include "modules/fax_sms/sms_chat_records.h"
#include "modules/fax_sms/smschat_details_screen.h"
#include "shared/utilities/base64.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int messageCount = 2000;
const QSize window(1280, 800);
const QStringList texts = {QStringLiteral("Is the printer fixed yet?"),
                           QStringLiteral("Your technician arrives at 10:00, please keep the lobby door open."),
                           QString::fromUtf8("héllo — merci beaucoup"), QStringLiteral("STOP"),
                           QString::fromUtf8("تم إرسال العرض إلى العميل")};

struct Fixture {
    Json::Object record{{"id", 7},
                        {"client_name", "Grace Liu"},
                        {"client_phone", "+1 416 555 0142"},
                        {"org_phone", "+1 416 555 0100"},
                        {"status", 10}};

    Fixture()
    {
        Json::Array messages;
        // The five texts come round in turn, so each appears 400 times, stored encoded because
        // messageText decodes them. Message 0 has by 0 and msg_status 30, message 1 has 1 and 0,
        // message 2 has 1 and 30, message 3 has 0 and 0; the pattern repeats after six.
        for (int i = 0; i < messageCount; ++i)
            messages.push_back(
                Json::Object{{"by", i % 3 == 0 ? 0 : 1},
                             {"msg", Json::fromQString(stringToBase64Url::encode(texts[i % texts.size()]))},
                             {"msg_status", i % 2 == 0 ? 30 : 0},
                             {"created_at", "2024-03-05T14:07:00.000000Z"}});
        record["chatmsgs"] = std::move(messages);
    }
};

// Null until main fills it, so the benchmarks may run only after that; they receive nothing but
// the state, hence the global.
std::unique_ptr<Fixture> current;

void paint(QWidget &widget, QImage &frame)
{
    widget.resize(window);
    widget.show();
    // show() leaves layout and similar events in the queue; handling them here lets the widget
    // settle before render() draws it.
    QCoreApplication::processEvents();
    widget.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
}

// Baseline: the decoded texts as plain labels in one scrolling column.
void BM_PlainLabels(benchmark::State &state)
{
    // Made once outside the loop, so its allocation is not timed; each iteration paints over the
    // same pixels.
    QImage frame(window, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QScrollArea area;
        area.setWidgetResizable(true);
        // Has no parent here: setWidget() below hands it to the area, which deletes it with its
        // labels at the end of the iteration, inside the timed part.
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        for (const Json::Value &message : current->record.at("chatmsgs").get_array())
            layout->addWidget(new QLabel(SmsChat::messageText(message.get_object())));
        area.setWidget(column);
        paint(area, frame);
    }
}
BENCHMARK(BM_PlainLabels)->Unit(benchmark::kMillisecond);

void BM_Conversation(benchmark::State &state)
{
    QImage frame(window, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        SmschatDetailsScreen screen(current->record, [] {});
        paint(screen, frame);
    }
}
BENCHMARK(BM_Conversation)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come before
    // it; no display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    current = std::make_unique<Fixture>();
    const int result = runWithRatios(argc, argv, {{{"BM_Conversation", "BM_PlainLabels"}, 2.0}});
    current.reset();
    return result;
}
