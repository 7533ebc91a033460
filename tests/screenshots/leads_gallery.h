#pragma once

#include "screenshot_registry.h"

// The lead list with its search open (as a table or as cards by the window's
// width), and the details of a business lead with two other addresses and
// documents and of a person lead.
std::unique_ptr<QWidget> leadListSearching(ScreenshotContext &context);
std::unique_ptr<QWidget> leadDetailsBusiness(ScreenshotContext &context);
std::unique_ptr<QWidget> leadDetailsPerson(ScreenshotContext &context);

enum class LeadNotesShot {
    notes, // the demo lead's notes: ages, avatars, change lines, a voice note
    empty,
    error,
    sheet, // the details sheet of the note with a voice note
};

// The notes tab of a demo lead in one of its states.
std::unique_ptr<QWidget> leadNotesGallery(ScreenshotContext &context, LeadNotesShot shot);
// The lead note form with three employees chosen and a note typed, or with its dialog open.
std::unique_ptr<QWidget> leadNoteFormGallery(ScreenshotContext &context, bool dialogOpen);
