#pragma once

#include "modules/fax_sms/fax_form_screen.h"
#include "modules/fax_sms/fax_sending.h"

#include <QPointer>

#include <optional>

class LabelledDropdown;
class SingleDropdown;
class TextEditingController;
namespace GeneralField {
class CustomTextFormField;
}

// Starts a fax conversation: one of the organisation's numbers, the kind of
// recipient and its number (picked, or typed under "MANUAL"), and one
// document or photo. Opened from the fax list without arguments, or from a
// record's send-fax action with its fax number and kind.
class FaxCreateScreen : public FaxFormScreen {
    Q_OBJECT
public:
    // The recipient kinds in their order; the first is a prompt, no choice.
    static const QStringList recipientKinds;
    static inline const QString manualKind = QStringLiteral("MANUAL");

    explicit FaxCreateScreen(std::optional<QString> faxNumber = std::nullopt,
                             std::optional<QString> recipientKind = std::nullopt, QWidget *parent = nullptr);

    // Loads the five option lists, then applies the arguments to what is still unset.
    QCoro::Task<> getOptions();
    // Checks the form, then sends.
    QCoro::Task<> createNewFax();

    bool optionsLoaded() const { return _optionsLoaded; }
    const FaxOptions &options() const { return _options; }
    // Null while unset.
    const Json::Value &senderNumber() const { return _senderNumber; }
    const Json::Value &recipientNumber() const { return _recipientNumber; }
    std::optional<QString> recipientKind() const { return _recipientKind; }

    SingleDropdown *senderPicker() const { return _senderPicker; }
    LabelledDropdown *kindDropdown() const { return _kindDropdown; }
    // The picker of the chosen kind; null under "MANUAL" and without a kind.
    SingleDropdown *recipientPicker() const { return _recipientPicker; }
    GeneralField::CustomTextFormField *manualField() const { return _manualField; }

protected:
    Json::Object _body(const QString &faxPath) const override;

private:
    void _chooseKind(const QString &entry);
    // A picker over the items whose choice is the member.
    SingleDropdown *_picker(const QList<Json::Object> &items, const QString &hint, Json::Value FaxCreateScreen::*chosen,
                            const QString &name);
    // Redraws the two pickers and the manual field from the state.
    void _showChoices();
    bool _validate();

    std::optional<QString> _faxNumberArgument;
    std::optional<QString> _kindArgument;
    FaxOptions _options;
    bool _optionsLoaded = false;
    Json::Value _senderNumber;
    std::optional<QString> _recipientKind;
    Json::Value _recipientNumber;

    TextEditingController *_manualNumber;
    QVBoxLayout *_senderSlot;
    QVBoxLayout *_recipientSlot;
    SingleDropdown *_senderPicker = nullptr;
    LabelledDropdown *_kindDropdown;
    SingleDropdown *_recipientPicker = nullptr;
    GeneralField::CustomTextFormField *_manualField;
};
