/*
 * Gives typed access to the built-in interface strings, with a getter for each message key and a
 * delegate that says which locales are supported and loads one. S carries no data: load sets a
 * process-wide locale in Intl, and a getter hands its key to text, which looks the table up at the
 * moment of the call. A later load therefore changes what S objects already held return, while a
 * QString taken from them earlier keeps its old language. Until some locale is loaded, of and
 * maybeOf give out no S.
 */
#pragma once

#include "shared/utilities/result.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>
#include <string_view>

// The built-in strings of the current locale, in English or Arabic; a key
// without a table for the locale gives its English text.
class S {
public:
    // Registers the locale's table, makes it the strings' locale and lays the
    // application out right to left when the strings are Arabic.
    static S load(const QLocale &locale);

    // The loaded strings; fails (none) before any locale was loaded.
    static Result<S> of();
    // Asks only whether a default locale is set, not whether it has a table, so after loading an
    // unsupported locale this still gives strings, in English.
    static std::optional<S> maybeOf();

    // One getter per message key, named as the key.
    // clang-format off
#define ORVANE_S_TEXT(key) QString key() const { return text(#key); }
    // clang-format on
    ORVANE_S_TEXT(CVV)
    ORVANE_S_TEXT(FAQ)
    ORVANE_S_TEXT(FAQ_short)
    ORVANE_S_TEXT(Fri)
    ORVANE_S_TEXT(Mon)
    ORVANE_S_TEXT(Sat)
    ORVANE_S_TEXT(Sun)
    ORVANE_S_TEXT(Thu)
    ORVANE_S_TEXT(Tue)
    ORVANE_S_TEXT(Wed)
    ORVANE_S_TEXT(account_data)
    ORVANE_S_TEXT(account_information)
    ORVANE_S_TEXT(add_new_card)
    ORVANE_S_TEXT(address)
    ORVANE_S_TEXT(address_information)
    ORVANE_S_TEXT(appointment)
    ORVANE_S_TEXT(appointments)
    ORVANE_S_TEXT(appointments_completion)
    ORVANE_S_TEXT(billing)
    ORVANE_S_TEXT(booking_appointment)
    ORVANE_S_TEXT(c_delete)
    ORVANE_S_TEXT(canada)
    ORVANE_S_TEXT(cancel)
    ORVANE_S_TEXT(cancel_Sheet_text1)
    ORVANE_S_TEXT(cancel_Sheet_text2)
    ORVANE_S_TEXT(card_holder_name)
    ORVANE_S_TEXT(card_number)
    ORVANE_S_TEXT(cards)
    ORVANE_S_TEXT(choose_picture)
    ORVANE_S_TEXT(choose_the_date_that_suits_you)
    ORVANE_S_TEXT(choose_the_time_that_suits_you)
    ORVANE_S_TEXT(city)
    ORVANE_S_TEXT(confirm_password)
    ORVANE_S_TEXT(contact_data)
    ORVANE_S_TEXT(contact_us)
    ORVANE_S_TEXT(contact_us_text1)
    ORVANE_S_TEXT(continue_t)
    ORVANE_S_TEXT(delete_account)
    ORVANE_S_TEXT(delete_account_warning_message)
    ORVANE_S_TEXT(details)
    ORVANE_S_TEXT(egypt)
    ORVANE_S_TEXT(email)
    ORVANE_S_TEXT(expiry_date)
    ORVANE_S_TEXT(feeling_today)
    ORVANE_S_TEXT(forgot_password)
    ORVANE_S_TEXT(forgot_password_message)
    ORVANE_S_TEXT(general)
    ORVANE_S_TEXT(guest)
    ORVANE_S_TEXT(have_account)
    ORVANE_S_TEXT(hi)
    ORVANE_S_TEXT(history)
    ORVANE_S_TEXT(home)
    ORVANE_S_TEXT(how_are_you)
    ORVANE_S_TEXT(i_forgot)
    ORVANE_S_TEXT(inquiry_type)
    ORVANE_S_TEXT(language)
    ORVANE_S_TEXT(login)
    ORVANE_S_TEXT(login_welcome_message)
    ORVANE_S_TEXT(logout)
    ORVANE_S_TEXT(mm)
    ORVANE_S_TEXT(name)
    ORVANE_S_TEXT(name_on_card)
    ORVANE_S_TEXT(no)
    ORVANE_S_TEXT(no_data_yet)
    ORVANE_S_TEXT(not_have_account)
    ORVANE_S_TEXT(oh_no)
    ORVANE_S_TEXT(on_boarding_first_text1)
    ORVANE_S_TEXT(on_boarding_first_text2)
    ORVANE_S_TEXT(on_boarding_second_text1)
    ORVANE_S_TEXT(on_boarding_second_text2)
    ORVANE_S_TEXT(on_boarding_third_text1)
    ORVANE_S_TEXT(on_boarding_third_text2)
    QString or_() const
    {
        // The macro turns the getter's name into the key, which here would look for "or_", so the
        // key is written out by hand.
        return text("or");
    } // "or" is a C++ keyword
    // With the macro, renaming a getter also changes the key it looks up. A name that matches no
    // table entry still compiles and returns an empty string at run time, so getter and table keys
    // have to change together, including their letter case.
    ORVANE_S_TEXT(other)
    ORVANE_S_TEXT(our_services)
    ORVANE_S_TEXT(overview)
    ORVANE_S_TEXT(password)
    ORVANE_S_TEXT(past_medical_history)
    ORVANE_S_TEXT(payment_information)
    ORVANE_S_TEXT(personal_data)
    ORVANE_S_TEXT(personnel)
    ORVANE_S_TEXT(phone)
    ORVANE_S_TEXT(postal_code)
    ORVANE_S_TEXT(province)
    ORVANE_S_TEXT(purple_box_text1)
    ORVANE_S_TEXT(purple_box_text2)
    ORVANE_S_TEXT(refund_policy)
    ORVANE_S_TEXT(register_after_request_message)
    ORVANE_S_TEXT(register_welcome_message)
    ORVANE_S_TEXT(register_welcome_message2)
    ORVANE_S_TEXT(remember_me)
    ORVANE_S_TEXT(report_issue)
    ORVANE_S_TEXT(request)
    ORVANE_S_TEXT(reschedule)
    ORVANE_S_TEXT(reschedule_Sheet_text1)
    ORVANE_S_TEXT(reschedule_Sheet_text2)
    ORVANE_S_TEXT(save)
    ORVANE_S_TEXT(select_country)
    ORVANE_S_TEXT(select_the_date_and_time_range)
    ORVANE_S_TEXT(service)
    ORVANE_S_TEXT(services)
    ORVANE_S_TEXT(settings)
    ORVANE_S_TEXT(sign_in)
    ORVANE_S_TEXT(sign_up)
    ORVANE_S_TEXT(subject)
    ORVANE_S_TEXT(submit)
    ORVANE_S_TEXT(support)
    ORVANE_S_TEXT(sure_delete)
    ORVANE_S_TEXT(title)
    ORVANE_S_TEXT(unit_number)
    ORVANE_S_TEXT(validate_CVV_empty)
    ORVANE_S_TEXT(validate_CVV_format)
    ORVANE_S_TEXT(validate_card_number_length)
    ORVANE_S_TEXT(validate_email_empty)
    ORVANE_S_TEXT(validate_email_format)
    ORVANE_S_TEXT(validate_mm_empty)
    ORVANE_S_TEXT(validate_mm_format)
    ORVANE_S_TEXT(validate_name_empty)
    ORVANE_S_TEXT(validate_name_length)
    ORVANE_S_TEXT(validate_name_on_card_empty)
    ORVANE_S_TEXT(validate_password_empty)
    ORVANE_S_TEXT(validate_password_length)
    ORVANE_S_TEXT(validate_password_match)
    ORVANE_S_TEXT(validate_phone_empty)
    ORVANE_S_TEXT(validate_picking_image)
    ORVANE_S_TEXT(validate_subject_empty)
    ORVANE_S_TEXT(validate_yy_empty)
    ORVANE_S_TEXT(validate_yy_format)
    ORVANE_S_TEXT(view_all)
    ORVANE_S_TEXT(we_are_glad)
    ORVANE_S_TEXT(we_are_here_to_help)
    ORVANE_S_TEXT(welcome)
    ORVANE_S_TEXT(wish_to_cancel)
    ORVANE_S_TEXT(wish_to_reschedule)
    ORVANE_S_TEXT(yes)
    ORVANE_S_TEXT(you_are_here)
    ORVANE_S_TEXT(yy)
#undef ORVANE_S_TEXT

private:
    // Private, so that outside code first gets an S from load, of or maybeOf and can't make one
    // before a locale is set. Copies are free to make, as there are no fields to copy.
    S() = default;
    static QString text(std::string_view key);
};

// Installed by the application root: the supported locales and the strings
// for a locale.
class AppLocalizationDelegate {
public:
    // "en", then "ar".
    static QList<QLocale> supportedLocales();

    // Compares languages and ignores the country: English for Canada is supported, French for
    // Canada is not.
    bool isSupported(const QLocale &locale) const { return _isSupported(locale); }
    // Const for the delegate only: the call changes the process-wide locale and the application's
    // layout direction. It does not ask isSupported first, so an unsupported locale is loaded as
    // well and shown in English.
    S load(const QLocale &locale) const { return S::load(locale); }
    // The delegate has no fields, so a new instance can't differ from the old one and gives no
    // reason to load again.
    bool shouldReload(const AppLocalizationDelegate &) const { return false; }

private:
    // Walks supportedLocales. A new language needs an entry there and a table that
    // MessagesAll::_findExact returns; with the entry alone it would be accepted here but shown in
    // English.
    bool _isSupported(const QLocale &locale) const;
};
