#pragma once

#include <string>
#include <vector>

#include "platform/framework/message_box.h"

// Collects the texts of the message boxes instead of showing them, answering OK, for the life of
// the object.
class RecordedMessages {
public:
    RecordedMessages() {
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            texts.push_back(request.text);
            return mrOk;
        });
    }
    ~RecordedMessages() { SetMessageBoxResponder(nullptr); }
    RecordedMessages(const RecordedMessages&) = delete;
    RecordedMessages& operator=(const RecordedMessages&) = delete;

    std::vector<std::string> texts;
};
