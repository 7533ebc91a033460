/*
 * Turns raw agent settings into a SipAccount, or into an error that names the setting at fault.
 * The texts are first searched for line breaks and NUL, then checked one by one against the URL
 * and SIP grammar, and the fields are returned only after the last check has passed. The SIP parts
 * are judged by the same SipUri and SipGrammar code that reads addresses elsewhere.
 */
#include "platform/sip/sip_account.h"

namespace {

// host[:port], as a registrar server may be given.
bool isHostPort(const QString &text)
{
    // Borrows the URI parser by putting a scheme in front: "pbx:5060" passes, while "a@pbx" parses
    // with the user "a" and is refused.
    const std::optional<SipUri> uri = SipUri::parse(QByteArray("sip:") + text.toUtf8());
    return uri && uri->user.isEmpty() && uri->params.entries().isEmpty() && uri->headers.isEmpty();
}

Error invalid(const QString &what, const QString &why)
{
    return Error{QStringLiteral("The SIP %1 %2").arg(what, why)};
}

} // namespace

Result<SipAccount> SipAccount::fromSettings(const SipAgentSettings &settings)
{
    const QList<std::pair<QString, const QString *>> texts{
        {QStringLiteral("WebSocket address"), &settings.webSocketUrl},
        {QStringLiteral("address"), &settings.uri},
        {QStringLiteral("user name"), &settings.authorizationUser},
        {QStringLiteral("display name"), &settings.displayName},
        {QStringLiteral("user-agent text"), &settings.userAgent},
        {QStringLiteral("registrar server"), &settings.registrarServer},
        {QStringLiteral("host"), &settings.host},
    };
    // Comes before the grammar checks because a line break inside a SIP header value could end
    // that header early.
    for (const auto &[what, text] : texts) {
        if (SipGrammar::hasLineBreakOrNul(*text))
            return invalid(what, QStringLiteral("holds a line break or NUL"));
    }

    SipAccount account;
    account.webSocketUrl = QUrl(settings.webSocketUrl, QUrl::StrictMode);
    const QString scheme = account.webSocketUrl.scheme();
    if (!account.webSocketUrl.isValid() || (scheme != QLatin1String("ws") && scheme != QLatin1String("wss")) ||
        account.webSocketUrl.host().isEmpty())
        return invalid(QStringLiteral("WebSocket address"), QStringLiteral("is not a ws:// or wss:// address"));

    const std::optional<SipUri> address = SipUri::parse(settings.uri.toUtf8());
    if (!address || address->user.isEmpty() || !address->headers.isEmpty())
        return invalid(QStringLiteral("address"), QStringLiteral("is not a SIP address with a user"));
    account.address = *address;
    // URI parameters are dropped rather than refused: "sip:100@pbx;transport=ws" is kept as
    // "sip:100@pbx".
    account.address.params = {};

    if (!SipGrammar::isUser(settings.authorizationUser.toUtf8()))
        return invalid(QStringLiteral("user name"), QStringLiteral("is not a valid SIP user name"));
    if (!isHostPort(settings.registrarServer))
        return invalid(QStringLiteral("registrar server"), QStringLiteral("is not a valid SIP domain"));
    if (!settings.host.isEmpty() && !isHostPort(settings.host))
        return invalid(QStringLiteral("host"), QStringLiteral("is not a valid SIP domain"));
    // Zero is refused as well, since an expiry of 0 asks a SIP registrar to remove the binding.
    if (settings.registerExpires <= 0)
        return Error{QStringLiteral("The SIP registration expiry must be positive")};

    account.displayName = settings.displayName;
    account.authorizationUser = settings.authorizationUser;
    account.password = settings.password;
    account.registrar = settings.registrarServer.toUtf8();
    account.userAgent = settings.userAgent.toUtf8();
    account.registerOnStart = settings.registerOnStart;
    account.registerExpires = settings.registerExpires;
    return account;
}

SipNameAddr SipAccount::addressOfRecord() const
{
    return SipNameAddr{displayName, address, {}};
}
