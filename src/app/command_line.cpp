/*
 * Turns a command-line argument into the local folder path to open, and keeps the first argument
 * for later callers. FolderOfArgument sorts the argument by its form: a file: URI goes through
 * PathOfFileUri and Normalised, an absolute path or "::" name passes unchanged, another scheme
 * gives nothing, and anything else is joined to the working folder. The stored argument is a
 * function-local static, so it starts empty and exists before anyone sets it.
 */
#include "app/command_line.h"

#include <filesystem>
#include <string_view>

#include "platform/text/percent.h"

namespace {

std::optional<std::string>& StoredArgument() {
    static std::optional<std::string> argument;
    return argument;
}

// Only the text's letters are lowered, so the prefix must be given in lower case: "FILE:/x"
// matches "file:", but a prefix of "File:" would never match.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i]) return false;
    }
    return true;
}

// The local path of a file: URI, or nothing when the URI names another machine.
std::optional<std::string> PathOfFileUri(std::string_view uri) {
    // The caller has already matched "file:", so the five characters are there to skip.
    std::string_view rest = uri.substr(5);  // after "file:"
    // Query and fragment are cut off before the host is read.
    if (const std::size_t end = rest.find_first_of("?#"); end != std::string_view::npos) rest = rest.substr(0, end);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        // The size test makes the prefix check an exact match, so "localhost.example" counts as
        // another machine.
        const bool local = host.empty() || (host.size() == 9 && StartsWithIgnoringCase(host, "localhost"));
        if (!local) return std::nullopt;
        if (slash == std::string_view::npos) return std::string("/");
        rest = rest.substr(slash);
    }
    // A URI such as "file:foo" with no leading slash is not an absolute path and gives nothing.
    if (!rest.starts_with('/')) return std::nullopt;
    return PercentDecoded(rest);
}

std::string Normalised(const std::string& path) {
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

}  // namespace

std::optional<std::string> FolderOfArgument(const std::string& argument, const std::string& workingFolder) {
    if (argument.empty()) return std::nullopt;
    if (StartsWithIgnoringCase(argument, "file:")) {
        const std::optional<std::string> path = PathOfFileUri(argument);
        if (!path) return std::nullopt;
        return Normalised(*path);
    }
    // Absolute paths and parsing names are returned without normalising.
    if (argument.starts_with('/') || argument.starts_with("::")) return argument;
    // Any other scheme is no folder of this machine.
    if (const std::size_t colon = argument.find(':'); colon != std::string::npos && argument.find('/') > colon &&
                                                      argument.substr(colon).starts_with("://")) {
        return std::nullopt;
    }
    // Without a working folder a relative name cannot be resolved.
    if (workingFolder.empty()) return std::nullopt;
    return Normalised(workingFolder + "/" + argument);
}

std::optional<std::string> FirstArgument() { return StoredArgument(); }

void SetFirstArgument(std::optional<std::string> argument) { StoredArgument() = std::move(argument); }

std::string WorkingFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}
