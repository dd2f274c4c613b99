#pragma once

#include <vector>

#include "platform/shell/desktop_entry.h"

// Records the program starts and document openings instead of making them, for the life of the
// object; each is answered as succeeded (or as failed).
class RecordedStarts {
public:
    explicit RecordedStarts(bool succeed = true) {
        SetLauncherSeam([this, succeed](const StartRequest& request) {
            requests.push_back(request);
            return succeed;
        });
    }
    ~RecordedStarts() { SetLauncherSeam({}); }
    RecordedStarts(const RecordedStarts&) = delete;
    RecordedStarts& operator=(const RecordedStarts&) = delete;

    std::vector<StartRequest> requests;
};
