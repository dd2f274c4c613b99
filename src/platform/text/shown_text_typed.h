#pragma once

// A name the user edits in the form ShownText gave it (renaming in place, a path in the path
// box) goes back to the real name: each "\uXXXX" ("\UXXXXXXXX") that ShownText writes for a
// character is read back as that character. Escapes of any other character stay as typed, since
// ShownText never writes them.

#include <QString>

// The text itself (shared, not copied) when it holds no such escape.
QString TextFromShown(const QString& shown);
