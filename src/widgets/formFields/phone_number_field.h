#pragma once

#include "platform/phone_numbers.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class OutlinedTextField;
class TextEditingController;

// An international phone number: a button with the country and its calling
// code, which opens the searchable country list, beside an outlined field
// "Phone Number" for the national number. Digits of any script are taken as
// ASCII digits and anything else is dropped. Once the user has typed, an
// invalid number of the country shows "Invalid Mobile Number".
class PhoneNumberField : public QWidget {
    Q_OBJECT
public:
    static inline const QString label = QStringLiteral("Phone Number");
    static inline const QString invalidText = QStringLiteral("Invalid Mobile Number");
    static inline const QString searchHint = QStringLiteral("Search country");

    explicit PhoneNumberField(const QString &region = QStringLiteral("US"), QWidget *parent = nullptr);

    const PhoneNumbers::Country &country() const { return _country; }
    // The calling code followed by the national number, valid or not.
    QString completeNumber() const;
    QString nationalNumber() const;
    // The message shown under the field; empty while none is.
    QString errorText() const;

    QToolButton *countryButton() const { return _countryButton; }
    QLineEdit *lineEdit() const;
    // The open country list's search field and rows; null while it is closed.
    QLineEdit *countrySearch() const { return _search; }
    QListWidget *countryList() const { return _list; }

signals:
    // After every edit of the number and every change of country.
    void changed(const QString &completeNumber);

private:
    void _setCountry(const PhoneNumbers::Country &country);
    void _showCountry();
    void _edited();
    void _check();
    void _openCountries();
    void _fillCountries(const QString &text);

    PhoneNumbers::Country _country;
    bool _typed = false;
    TextEditingController *_number;
    QToolButton *_countryButton;
    OutlinedTextField *_field;
    QPointer<QLineEdit> _search;
    QPointer<QListWidget> _list;
};
