#pragma once
// A scratch folder for file tests, removed with everything in it.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system/codepage.h"
#include "platform/system/devicepath.h"

namespace platform::testing {

class TempFolder {
  public:
    TempFolder() {
        char pattern[] = "/tmp/tessel-system-XXXXXX";
        char* made = ::mkdtemp(pattern);
        path_ = made ? made : "";
    }
    ~TempFolder() {
        std::error_code ec;
        // Folders made read-only by a test must be writable again to be removed.
        for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec)) {
            if (e.is_directory(ec) && !e.is_symlink(ec))
                ::chmod(e.path().c_str(), 0700);
        }
        ::chmod(path_.c_str(), 0700);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Host() const { return path_; }
    std::string Host(const std::string& rel) const { return path_ + "/" + rel; }
    // The device path of a file in the folder ("\tmp\tessel-system-x\rel").
    std::u16string Device(const std::string& rel = "") const {
        std::u16string d = u"\\" + FromUtf8(path_.substr(1));
        for (char16_t& c : d) {
            if (c == u'/')
                c = u'\\';
        }
        if (!rel.empty()) {
            std::u16string r = FromUtf8(rel);
            for (char16_t& c : r) {
                if (c == u'/')
                    c = u'\\';
            }
            d += u"\\" + r;
        }
        return d;
    }

    void Write(const std::string& rel, const std::string& data) const {
        std::ofstream(Host(rel), std::ios::binary) << data;
    }
    std::string Read(const std::string& rel) const {
        std::ifstream in(Host(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& rel) const {
        struct stat st;
        return ::lstat(Host(rel).c_str(), &st) == 0;
    }
    void MakeDir(const std::string& rel) const { ::mkdir(Host(rel).c_str(), 0755); }

  private:
    std::string path_;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = ::getenv(name);
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_.c_str(), old_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

inline bool RunningAsRoot() {
    return ::geteuid() == 0;
}

// Runs `body` (which uses EXPECT_*) as a user without root's bypass of file
// permissions: directly when the tests do not run as root, else in a child
// process that has dropped to the "nobody" user. `folder` is opened to all.
template <typename Body>
void AsUnprivileged(const TempFolder& folder, Body&& body) {
    if (!RunningAsRoot()) {
        body();
        return;
    }
    ::chmod(folder.Host().c_str(), 0777);
    EXPECT_EXIT(
        {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                std::_Exit(2);
            body();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace platform::testing
