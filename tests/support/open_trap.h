#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// Holds the first opening of one file until a step has run, through the kernel's permission
// events (fanotify): whatever the opener does once its open returns comes after the step, with no
// race. A signal sent to the opening thread in the step, for instance, is handled the moment the
// open returns. Every later opening goes through at once. Needs CAP_SYS_ADMIN.
class OpenTrap {
public:
    OpenTrap(const std::string& fileName, std::function<void()> atFirstOpen);
    ~OpenTrap();  // lets every opening through from then on
    OpenTrap(const OpenTrap&) = delete;
    OpenTrap& operator=(const OpenTrap&) = delete;

    // Whether the kernel took the watch; false without the permission.
    bool Armed() const { return thread_.joinable(); }
    // Whether the file was opened (and the step has run).
    bool Sprung() const { return sprung_; }

private:
    void Answer();
    bool AnswerEvents();

    std::function<void()> atFirstOpen_;
    int events_ = -1;
    int stop_ = -1;
    std::atomic<bool> sprung_ = false;
    std::thread thread_;
};
