#include "platform/shell/shell_utils.h"

#include <QtConcurrent/QtConcurrentRun>
#include <malloc.h>
#include <vector>

#include "platform/framework/taskbar_button.h"
#include "platform/shell/trash.h"
#include "platform/text/utf8.h"

void TrimWorkingSet() { ::malloc_trim(0); }

void ShowWindowCmd(QWidget* handle, int command) {
    if (command == SW_SHOW || command == SW_HIDE) SetTaskbarButtonVisible(handle, command == SW_SHOW);
}

std::uint8_t DriveNumber(char letter) { return static_cast<std::uint8_t>(letter & 31); }

std::string WordWrap(std::string_view text, int width) {
    // Byte offset of every character, plus the end.
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < text.size(); pos += utf8::CharLength(text, pos)) starts.push_back(pos);
    const std::size_t count = starts.size();
    starts.push_back(text.size());
    if (width < 1 || count < static_cast<std::size_t>(width)) return std::string(text);

    const auto lineWidth = static_cast<std::size_t>(width);
    std::string result;
    std::size_t first = 0;  // first character still to be placed
    while (count - first >= lineWidth) {
        std::size_t end = first + lineWidth;  // no blank: break after `width` characters
        for (std::size_t k = first + lineWidth; k > first; --k) {
            if (text[starts[k - 1]] == ' ') {
                end = k;
                break;
            }
        }
        result.append(text.substr(starts[first], starts[end] - starts[first]));
        result.append("\r\n");
        first = end;
    }
    result.append(text.substr(starts[first]));
    return result;
}

void EmptyRecycleBin() {
    // Deleting a large trash takes a while; the window must not freeze meanwhile.
    (void)QtConcurrent::run(&trash::EmptyAllTrashFolders);
}
