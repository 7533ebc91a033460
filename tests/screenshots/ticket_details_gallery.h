#pragma once

#include "screenshot_registry.h"

// A demo ticket's details over the ticket list, for staff and for a
// customer; the notes tab with notes and in the server-busy state; the
// picture page, the video page and the note form opened from it.
std::unique_ptr<QWidget> ticketDetailsStaff(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketDetailsCustomer(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketDetailsNotes(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketDetailsNotesBusy(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketImagePage(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketVideoPage(ScreenshotContext &context);
std::unique_ptr<QWidget> ticketNoteForm(ScreenshotContext &context);
