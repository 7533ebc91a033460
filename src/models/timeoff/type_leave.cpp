/*
 * Builds the list of leave kinds from a table that pairs each type with an icon name. The type
 * also completes the translation key, and the label is stored as plain text, so a list kept across
 * a language change must be built again.
 */
#include "models/timeoff/type_leave.h"

#include "core/translations/app_translations.h"

QList<LeaveType> LeaveType::all()
{
    static const char *const kinds[][2] = {
        {"annual_leave", "annual_leave"},
        {"public_holiday", "public_holiday"},
        {"maternity_paternity_leave", "parental_leave"},
        {"business_travel_meetings", "business"},
        {"training_workshops", "training_workshop"},
        {"medical_appointments", "sick_day"},
        {"unpaid_leave", "unpaid_leave"},
        {"emergency_leave", "emergency_leave"},
    };
    QList<LeaveType> types;
    for (const auto &kind : kinds) {
        const QString type = QString::fromLatin1(kind[0]);
        // For "medical_appointments" the label key ends in that type, while the icon is
        // sick_day.svg.
        types.append({type, AppTranslations::tr(QStringLiteral("Resources.Selects.") + type),
                      QStringLiteral("assets/icons/Leave-icons/%1.svg").arg(QLatin1String(kind[1]))});
    }
    return types;
}
