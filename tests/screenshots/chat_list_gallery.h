#pragma once

#include "screenshot_registry.h"

// The chat list signed in as dana on the demo chat server: her rooms with
// previews, dots and chips, the empty state, the error banner and the
// create-list sheet.
std::unique_ptr<QWidget> chatList(ScreenshotContext &context);
std::unique_ptr<QWidget> chatListEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> chatListError(ScreenshotContext &context);
std::unique_ptr<QWidget> chatListCreateSheet(ScreenshotContext &context);

// The Contacts tab of dana's chat list: her colleagues, a search for "ke",
// and every row spinning while a direct room is asked for.
std::unique_ptr<QWidget> chatContacts(ScreenshotContext &context);
std::unique_ptr<QWidget> chatContactsSearch(ScreenshotContext &context);
std::unique_ptr<QWidget> chatContactsBusy(ScreenshotContext &context);
// The new-channel page: empty, and with two members picked and the missing
// channel name reported under its field.
std::unique_ptr<QWidget> chatNewChannel(ScreenshotContext &context);
std::unique_ptr<QWidget> chatNewChannelPicked(ScreenshotContext &context);

// The rooms of dana's session on the demo chat server: her direct room with
// Omar (a document, a quote and a voice note further up), the "Front Desk" group with a
// message of five photos and a reply, an empty room, and a room while the
// connection is down.
std::unique_ptr<QWidget> chatRoomDirect(ScreenshotContext &context);
// The direct room backed up to the document, its reply and the voice note.
std::unique_ptr<QWidget> chatRoomDirectEarlier(ScreenshotContext &context);
std::unique_ptr<QWidget> chatRoomGroup(ScreenshotContext &context);
std::unique_ptr<QWidget> chatRoomEmpty(ScreenshotContext &context);
std::unique_ptr<QWidget> chatRoomDisconnected(ScreenshotContext &context);

// The composer of the direct room: the reply banner above two images and a
// document, the emoji sheet, and the actions and delete dialog of a message
// dana has just sent.
std::unique_ptr<QWidget> chatComposerReplyAndFiles(ScreenshotContext &context);
std::unique_ptr<QWidget> chatComposerEmojiSheet(ScreenshotContext &context);
std::unique_ptr<QWidget> chatMessageActions(ScreenshotContext &context);
std::unique_ptr<QWidget> chatDeleteDialog(ScreenshotContext &context);

// The profile of dana's rooms: "Front Desk" as its owner and as a member,
// the remove and leave questions, and the add sheet of "Dispatch" with Omar
// picked; the gallery of the lobby photos with one that does not load.
std::unique_ptr<QWidget> chatProfileOwner(ScreenshotContext &context);
std::unique_ptr<QWidget> chatProfileMember(ScreenshotContext &context);
std::unique_ptr<QWidget> chatProfileAddSheet(ScreenshotContext &context);
std::unique_ptr<QWidget> chatProfileRemoveDialog(ScreenshotContext &context);
std::unique_ptr<QWidget> chatProfileLeaveDialog(ScreenshotContext &context);
std::unique_ptr<QWidget> chatImageGallery(ScreenshotContext &context);
