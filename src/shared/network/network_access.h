#pragma once

class QNetworkAccessManager;

// The process-wide HTTP client, created on first use on the event-loop thread.
QNetworkAccessManager &networkAccess();
