#pragma once

#include <QString>
#include <QTest>

// The forms in which records bring a flag, what each means, and what an
// untouched Save of a form writes for it: nothing where the stored form is
// already the number the form sends, else that number.
struct StoredFlag {
    const char *json;
    bool on;
    const char *untouchedSave;
};

inline constexpr StoredFlag storedFlags[] = {
    {"1", true, ""},  {"1.0", true, ""},      {R"("1")", true, "1"}, {"true", true, "1"},
    {"0", false, ""}, {R"("0")", false, "0"}, {"false", false, "0"}, {"null", false, "0"},
};

// One row per stored form: "value" (its JSON text), "on" and "sent".
inline void addStoredFlagRows()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("sent");
    for (const StoredFlag &flag : storedFlags)
        QTest::addRow("%s", flag.json) << QString::fromLatin1(flag.json) << flag.on
                                       << QString::fromLatin1(flag.untouchedSave);
}
