#pragma once

// Runs this benchmark program again in a fresh process, so that a measurement starts with no
// memory, caches or threads left over from the one before.

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Starts `self` with the arguments and returns what it printed (at most a line or so), or an
// empty text when it could not be started.
inline std::string OutputOfFreshProcess(const std::string& self, const std::vector<std::string>& arguments) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], 1);
        ::execv(self.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[64] = {};
    const ssize_t length = child > 0 ? ::read(pipeFds[0], buffer, sizeof buffer - 1) : -1;
    ::close(pipeFds[0]);
    if (child > 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}
