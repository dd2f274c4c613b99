#pragma once

// A pane as the benchmarks show it: 1000 by 700, each finished listing ending the given loop.

#include <QEventLoop>
#include <string>

#include "platform/explorer/explorer_pane.h"

inline void ShowBenchPane(TVirtualExplorerEasyListview& pane, QEventLoop& loop) {
    pane.resize(1000, 700);
    pane.show();
    pane.OnEnumFinished = [&loop](FolderBrowser*) { loop.quit(); };
}

// Lists the folder in the pane and waits until it is listed.
inline void ListAndWait(TVirtualExplorerEasyListview& pane, QEventLoop& loop, const std::string& folder) {
    pane.BrowseToPath(folder);
    loop.exec();
}
