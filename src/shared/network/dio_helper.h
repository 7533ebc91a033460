#pragma once

#include "Api/api_client.h"
#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QCoroTask>
#include <QString>

// What the server answered to a DioHelper call.
struct DioResponse {
    int statusCode = 0;
    // The decoded JSON body, or the body as a text when it is not JSON.
    Json::Value data;
};

// The second, small HTTP client of the account calls: JSON posts with the
// token and the stored language, through the shared client of the whole run,
// to the stored "link" followed by "api/" of the moment of the call (the base
// address of init() while no link is stored).
class DioHelper {
public:
    explicit DioHelper(QString baseUrl = {});

    // Makes this helper's base address the shared client's.
    void init();

    // POSTs the data as JSON to the server's address followed by the endpoint.
    // Every status below 500 is an answer; 500 and above, and a failure to
    // get an answer at all, are errors.
    static QCoro::Task<Result<DioResponse>> postData(QString endpoint, Json::Object data, QString token);

    // The shared client's base address.
    static QString baseUrl();

private:
    QString _baseUrl;
};
