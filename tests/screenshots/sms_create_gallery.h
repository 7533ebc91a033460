#pragma once

#include "screenshot_registry.h"

// The new-SMS screen: empty, opened for a customer, with an invalid typed
// number, and with the country search open.
std::unique_ptr<QWidget> smsCreateEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> smsCreateForCustomer(ScreenshotContext &context);
std::unique_ptr<QWidget> smsCreateInvalidNumber(ScreenshotContext &context);
std::unique_ptr<QWidget> smsCreateCountrySearch(ScreenshotContext &context);

// The send-fax and send-SMS buttons beside a record's numbers.
std::unique_ptr<QWidget> sendActionsGallery(ScreenshotContext &context);

// The SMS conversation list, a conversation with and without its drawer, and
// the SMS filter editor.
std::unique_ptr<QWidget> smsList(ScreenshotContext &context);
std::unique_ptr<QWidget> smsConversation(ScreenshotContext &context);
std::unique_ptr<QWidget> smsConversationDrawer(ScreenshotContext &context);
