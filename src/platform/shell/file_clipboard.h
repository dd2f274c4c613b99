#pragma once

// Files on the clipboard and in drags, in the forms other Linux file managers read and write:
// a `text/uri-list`, the GNOME "copy"/"cut" list, the KDE cut marker and plain text. Paths are
// byte strings; a name that is not valid UTF-8 travels percent-encoded byte for byte.

#include <QByteArray>
#include <map>
#include <string>
#include <vector>

class QMimeData;

// The data for the given absolute paths; the caller (or the clipboard it is handed to) owns it.
QMimeData* MakeFilesMimeData(const std::vector<std::string>& paths, bool cut);

struct ClipboardFiles {
    std::vector<std::string> paths;
    bool cut = false;
};

// The local files the data names, and whether they were cut. The GNOME list decides first, then
// the KDE marker; without either the files were copied. URLs that are not local files are left
// out; no local file at all gives an empty result.
ClipboardFiles FilesFromMimeData(const QMimeData* data);

// The same from the data of each format as another program gives it, by format name; only the
// formats of FileClipboardFormats are looked at.
using ClipboardFormats = std::map<std::string, QByteArray>;
ClipboardFiles FilesFromFormats(const ClipboardFormats& formats);
const std::vector<std::string>& FileClipboardFormats();

// What the clipboard holds now, without waiting on another program that holds it (see
// clipboard_watch.h): while what it offers is still being read, no files.
ClipboardFiles ClipboardFilesNow();
bool ClipboardHasFiles();

void PutFilesOnClipboard(const std::vector<std::string>& paths, bool cut);

// Once cut files have been moved, the clipboard still naming them would move them again on the
// next paste (from their old place, which no longer holds them): it is emptied instead. Copied
// files stay on the clipboard.
void ClearCutFromClipboard();
