#pragma once

#include <QTemporaryDir>
#include <functional>
#include <string>
#include <string_view>

// A folder that exists for the life of a test and is removed afterwards.
class TempFolder {
public:
    TempFolder();
    const std::string& Path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    QTemporaryDir dir_;
    std::string path_;
};

void WriteTextFile(const std::string& fileName, std::string_view content);
std::string ReadTextFile(const std::string& fileName);
void MakeFolders(const std::string& path);
// "f12" from ("f", 12). Appended rather than "literal" + string: GCC 12 warns falsely
// (-Wrestrict) on the latter at -O3.
template <typename Number>
std::string NumberedName(std::string prefix, Number number) { return prefix.append(std::to_string(number)); }
bool Exists(const std::string& path);

// Processes events until the condition holds or the time is up; returns the condition.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// Processes events for the given time.
void ProcessEventsFor(int milliseconds);
