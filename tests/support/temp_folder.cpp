/*
 * Helpers for tests that use the file system and the event loop: a temporary folder removed with
 * its object, whole-file writes and reads, and waits that keep Qt events running.
 */
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// dir_ is declared before path_, so it exists when path_ is built; an invalid folder throws before
// any test can use it.
TempFolder::TempFolder() : path_(dir_.path().toStdString()) {
    if (!dir_.isValid()) throw std::runtime_error("cannot make a temporary folder");
}

void WriteTextFile(const std::string& fileName, std::string_view content) {
    // Binary mode writes the bytes as given, and trunc replaces any earlier content.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + fileName);
}

std::string ReadTextFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream content;
    // A file that cannot be opened gives an empty string rather than an error.
    content << in.rdbuf();
    return content.str();
}

void MakeFolders(const std::string& path) { std::filesystem::create_directories(path); }

bool Exists(const std::string& path) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as existing; the
    // error_code overload does not throw.
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The condition is checked before the deadline, so one that already holds returns true even
    // with a timeout of 0.
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        // Events are handled for at most 10 ms per turn, and the 1 ms sleep keeps the loop from
        // spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void ProcessEventsFor(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}
