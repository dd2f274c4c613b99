#pragma once

// The files another program holds on the clipboard, and whether it holds text, read again each
// time the clipboard changes hands, on a thread and an X connection of our own. Whether Paste is
// offered is then known at once: a program that is slow to answer, or never answers, keeps no
// window waiting.

#include <memory>
#include <optional>

#include "platform/shell/file_clipboard.h"

// Starts the watch on the first call (on the main thread, once the application object exists).
// On a platform other than X11, or a server that does not report selection changes, nothing is
// watched.
void WatchClipboard();

// The files another program's clipboard held when it was last read: none while a reading is under
// way or when the owner did not answer (it is then asked again in the background, for the next
// question). Null when no watch runs; the clipboard itself must then be asked.
std::shared_ptr<const ClipboardFiles> WatchedClipboardFiles();

// Whether another program's clipboard offered text when it was last read, in a form the toolkit
// pastes; otherwise as WatchedClipboardFiles. The text itself is not read.
std::optional<bool> WatchedClipboardHoldsText();
