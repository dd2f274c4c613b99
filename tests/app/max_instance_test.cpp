// The single-instance guard with real lock holders: other guards in this process (each opens the
// lock file anew, as another copy would) and child processes that hold a lock until they are
// killed.

#include "app/max_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <signal.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/framework/application.h"
#include "support/temp_folder.h"

namespace {

// A child process that holds the lock on the file until it is killed.
class ChildHolder {
public:
    explicit ChildHolder(const std::string& fileName) {
        int ready[2];
        if (::pipe(ready) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only calls that are safe after a fork.
            const int fd = ::open(fileName.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            const char byte = 'x';
            if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        const ssize_t got = ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        if (pid_ < 0 || got != 1) throw std::runtime_error("the holder did not take the lock");
    }
    ~ChildHolder() { Kill(); }

    // As hard as a crash: the child gets no chance to give its lock back.
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

class InstanceGuard : public testing::Test {
protected:
    // A guard on the folder that reports instead of ending the test program.
    std::unique_ptr<TMaxInstance> Guard(int maxInstances = 1, unsigned timeOut = 0) {
        auto guard = std::make_unique<TMaxInstance>();
        guard->SemName = "instance";
        guard->Folder = folder.Path() + "/";
        guard->MaxInstances = maxInstances;
        guard->TimeOut = timeOut;
        guard->AutoKill = false;
        guard->OnTooMany = [this](TMaxInstance*) { ++tooMany; };
        guard->OnSemFailure = [this](TMaxInstance*) { ++failures; };
        return guard;
    }
    std::string LockFile(int slot) const { return folder / ("instance." + std::to_string(slot) + ".lock"); }

    TempFolder folder;
    int tooMany = 0;
    int failures = 0;
};

TEST_F(InstanceGuard, TheFirstCopyHoldsTheLockUntilItsGuardGoes) {
    const mode_t old = ::umask(022);
    auto first = Guard();
    first->Check();
    ::umask(old);
    EXPECT_TRUE(first->GetAcquired());
    EXPECT_FALSE(first->GetSkipped());
    EXPECT_EQ(first->GetLastError(), 0);
    struct stat info {};
    ASSERT_EQ(::stat(LockFile(0).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);  // the owner's alone, whatever the umask lets others have
    EXPECT_EQ(info.st_size, 0);

    auto second = Guard();
    second->Check();
    EXPECT_FALSE(second->GetAcquired());
    EXPECT_EQ(tooMany, 1);

    first.reset();
    second->Check();
    EXPECT_TRUE(second->GetAcquired());
    EXPECT_EQ(tooMany, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(ReadTextFile(LockFile(0)), "");  // never written
}

TEST_F(InstanceGuard, AKilledHolderFreesItsLockAtOnce) {
    ChildHolder holder(LockFile(0));
    auto guard = Guard();
    guard->Check();
    EXPECT_FALSE(guard->GetAcquired());
    EXPECT_EQ(tooMany, 1);

    holder.Kill();
    guard->Check();
    EXPECT_TRUE(guard->GetAcquired());
    EXPECT_EQ(tooMany, 1);
}

// The holder ends while the check waits (it is killed once the check has opened the lock file);
// the wait is generous, and ends as soon as the lock is free.
TEST_F(InstanceGuard, ALockFreedDuringTheWaitIsTaken) {
    ChildHolder holder(LockFile(0));
    const std::string lockFile = std::filesystem::canonical(LockFile(0)).string();
    std::atomic<bool> checked = false;
    std::atomic<bool> killed = false;
    std::thread killer([&] {
        const auto opened = [&] {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
                if (std::filesystem::read_symlink(entry.path(), error) == lockFile) return true;
            }
            return false;
        };
        while (!opened() && !checked) std::this_thread::yield();
        if (checked) return;
        holder.Kill();
        killed = true;
    });
    auto guard = Guard(1, 60000);
    guard->Check();
    checked = true;
    killer.join();
    EXPECT_TRUE(killed);
    EXPECT_TRUE(guard->GetAcquired());
    EXPECT_EQ(tooMany, 0);
}

TEST_F(InstanceGuard, WithTwoSlotsTwoCopiesRunAndTheThirdIsRefused) {
    auto first = Guard(2);
    auto second = Guard(2);
    auto third = Guard(2);
    first->Check();
    second->Check();
    third->Check();
    EXPECT_TRUE(first->GetAcquired());
    EXPECT_TRUE(second->GetAcquired());
    EXPECT_FALSE(third->GetAcquired());
    EXPECT_EQ(tooMany, 1);
    EXPECT_TRUE(Exists(LockFile(1)));

    first.reset();
    third->Check();
    EXPECT_TRUE(third->GetAcquired());
}

// Whatever stands at a lock file's name in place of a file of our own is neither followed nor
// locked, and does not keep the program from starting: the guard lets this copy run unlimited.
TEST_F(InstanceGuard, ANameThatIsNotAPlainFileOfOurOwnLeavesTheCopyUnlimited) {
    const std::string target = folder / "target";
    const std::function<void(const std::string&)> planted[] = {
        [&](const std::string& name) { std::filesystem::create_symlink(target, name); },
        [&](const std::string& name) {
            WriteTextFile(target, "");
            std::filesystem::create_symlink(target, name);
        },
        [](const std::string& name) { std::filesystem::create_directory(name); },
        [](const std::string& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); },
    };
    for (std::size_t i = 0; i < std::size(planted); ++i) {
        SCOPED_TRACE(i);
        const bool targetExisted = i == 1;
        planted[i](LockFile(0));
        auto guard = Guard();
        guard->Check();
        EXPECT_FALSE(guard->GetAcquired());
        EXPECT_TRUE(guard->GetSkipped());
        EXPECT_EQ(tooMany + failures, 0);
        EXPECT_EQ(Exists(target), targetExisted);  // a link to nothing did not make its target
        std::filesystem::remove(LockFile(0));
        std::filesystem::remove(target);
    }
}

TEST_F(InstanceGuard, AnotherUsersLockFileLeavesTheCopyUnlimited) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    WriteTextFile(LockFile(0), "");
    ASSERT_EQ(::chown(LockFile(0).c_str(), 65534, 65534), 0);
    auto guard = Guard();
    guard->Check();
    EXPECT_FALSE(guard->GetAcquired());
    EXPECT_TRUE(guard->GetSkipped());
    EXPECT_EQ(tooMany + failures, 0);
}

TEST_F(InstanceGuard, WithoutAFolderTheCopyIsUnlimited) {
    auto guard = Guard();
    guard->Folder.clear();
    guard->Check();
    EXPECT_TRUE(guard->GetSkipped());
    EXPECT_FALSE(guard->GetAcquired());
    EXPECT_EQ(tooMany + failures, 0);
}

TEST_F(InstanceGuard, AFailureIsReportedAndEndsTheCopy) {
    struct Case {
        const char* name;
        std::string folder;
        int maxInstances;
        int error;
    };
    const Case cases[] = {
        {"folder gone", folder / "gone", 1, ENOENT},
        {"no slots", folder.Path(), 0, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failures = 0;
        auto guard = Guard(c.maxInstances);
        guard->Folder = c.folder;
        guard->Check();
        EXPECT_FALSE(guard->GetAcquired());
        EXPECT_FALSE(guard->GetSkipped());
        EXPECT_EQ(guard->GetLastError(), c.error);
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(tooMany, 0);
    }
    // With AutoKill the application is asked to end, as for a refused copy.
    auto guard = Guard();
    guard->Folder = folder / "gone";
    guard->AutoKill = true;
    guard->Check();
    EXPECT_TRUE(Application->Terminated());
}

}  // namespace
