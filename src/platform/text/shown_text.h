#pragma once

// Names and texts that come from outside (file names, values read from data files) are shown
// with their control characters and direction marks written out as "\uXXXX", the same way as
// utf8::WithControlsEscaped: a name cannot then hide its real extension by turning itself around,
// nor spread over two rows, nor reorder the sentence it is shown in. Only what is shown changes;
// whatever acts on the item keeps its real name.

#include <QString>
#include <string_view>

// The text itself (shared, not copied) when it holds nothing to write out, which is the rule for
// file names; painting calls this for every row.
QString ShownText(const QString& text);

// The same for a text in bytes (a path, a value read from a file): bytes that start no valid
// character show as U+FFFD.
QString ShownBytes(std::string_view bytes);
