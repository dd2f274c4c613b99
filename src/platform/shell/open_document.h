#pragma once

// Opening a document with the desktop's default application, as a double click or Enter on a
// file does. The desktop's opener starts the application, so a program file is never run directly.

#include <string>

// Opens the file. Raises Exception naming the file and its type (description and MIME type) when
// no installed application opens that type or a type it belongs to (a C source is also plain
// text), and naming the file when the opener cannot be started.
void OpenDocument(const std::string& file);
