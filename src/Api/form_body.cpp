/*
 * Escapes names and values before joining them, so a "&" inside a value becomes "%26" and can't
 * end its pair.
 */
#include "Api/form_body.h"

#include <QUrl>

QByteArray FormBody::encode(const Fields &fields)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}
