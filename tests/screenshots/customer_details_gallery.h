#pragma once

#include "screenshot_registry.h"

// One tab of a demo customer's details over the customer list: business
// customer 57 with invoices, or private customer 62 without.
std::unique_ptr<QWidget> customerDetailsGallery(ScreenshotContext &context, std::int64_t customer, int tab);

enum class NoteFormShot {
    empty,
    twoChips,       // two employees chosen and a note typed
    filteredDialog, // the choice dialog searching "an", one row ticked
};

// The note form for business customer 57 over the customer list.
std::unique_ptr<QWidget> customerNoteFormGallery(ScreenshotContext &context, NoteFormShot shot);
