#pragma once

// Opening a web page in the desktop's web browser. The address goes to the desktop's opener as one
// argument, never through a shell; a page that cannot be opened is not reported.

#include <string>

void OpenWebPage(const std::string& address);
