#include "platform/framework/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/system/codepage.h"
#include "platform/system/host_files.h"
#include "platform/system/settings.h"

namespace platform {

namespace {

constexpr char kRequest[] = "tessel-activate\n";
// Then a line "show" or "take" and a line with the device path.
constexpr char kOpenRequest[] = "tessel-open\n";
// Then a line with the verb; the answer is "1 TEXT" or "0".
constexpr char kWindowRequest[] = "tessel-window\n";

// Only a real folder of ours that nobody else may write: another user's, a
// shared one or a link would let them see, spoof or block our requests.
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool EnsurePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return IsPrivateFolder(path);
}

// The per-user folder under /tmp: "tessel-<uid>", or when another user made
// that name first (or left it open to others), the first of "tessel-<uid>-N"
// that is ours, so that every copy of this user still meets at one place.
std::string PrivateTmpFolder() {
    const std::string base = "/tmp/tessel-" + std::to_string(geteuid());
    if (EnsurePrivateFolder(base)) {
        return base;
    }
    for (int n = 1; n <= 64; ++n) {
        const std::string next = base + "-" + std::to_string(n);
        if (EnsurePrivateFolder(next)) {
            return next;
        }
    }
    return {};
}

// Copies find each other only when they compute the same number for the same profile folder, so a
// change here separates them from copies still running the old one. The unsigned char keeps bytes
// above 127 from being sign-extended.
std::uint64_t Fnv1a(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // Equal length is refused too, because the copy below includes the terminating zero.
    if (path.size() >= sizeof addr.sun_path) {
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::size_t CountLines(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) {
        n += c == '\n' ? 1 : 0;
    }
    return n;
}

// Reads until `lines` line ends have arrived; false on timeout, error or a
// peer that closes early.
bool ReadLines(int fd, std::size_t lines, std::string& out, int timeoutMs, std::size_t limit) {
    while (CountLines(out) < lines) {
        pollfd p{fd, POLLIN, 0};
        // The timeout applies to each wait for more bytes and starts again after every piece or
        // interruption.
        const int r = poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            return false;
        }
        char buf[256];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > limit) {
            return false;
        }
    }
    return true;
}

// The answer to a request whose reply may come later: a no unless it was sent.
class PendingReply {
  public:
    explicit PendingReply(UniqueFd fd) : fd_(std::move(fd)) {}
    ~PendingReply() { Send(false); }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    void Send(bool yes, std::string_view text = {}) {
        // A peer that hung up has its answer either way.
        if (!sent_)
            (void)SendAll(fd_.Get(), (yes ? "1 " : "0 ") + std::string(text) + "\n");
        sent_ = true;
    }

  private:
    UniqueFd fd_;
    bool sent_ = false;
};

// The sockets of the other copies of this profile.
std::vector<std::string> OtherSockets(const std::string& folder) {
    std::vector<std::string> sockets, names;
    (void)ListHostFolder(folder, names);  // an unreadable folder: nobody to ask
    const std::string own = std::to_string(getpid()) + ".sock";
    for (const std::string& name : names) {
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".sock") == 0 && name != own) {
            sockets.push_back(folder + "/" + name);
        }
    }
    return sockets;
}

// Sends `request` to the copy listening at `path`; its answer's line goes
// to `reply`. A socket nobody listens on any more is removed (Gone).
InstanceChannel::Answer AskFor(const std::string& path, const std::string& request, int timeoutMs,
                               std::string& reply) {
    using Answer = InstanceChannel::Answer;
    sockaddr_un addr;
    if (!MakeAddress(path, addr)) {
        return Answer::Gone;
    }
    const UniqueFd socketFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socketFd) {
        return Answer::No;
    }
    const int fd = socketFd.Get();
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // Nobody listens there any more: the copy that made it is gone.
        if (errno == ECONNREFUSED || errno == ENOENT) {
            unlink(path.c_str());
        }
        return Answer::Gone;
    }
    reply.clear();
    if (!SendAll(fd, request) || !ReadLines(fd, 1, reply, timeoutMs, 4096)) {
        return Answer::No;
    }
    return reply.rfind("1", 0) == 0 ? Answer::Yes : Answer::No;
}

bool Ask(const std::string& path, const std::string& request, int timeoutMs) {
    std::string reply;
    return AskFor(path, request, timeoutMs, reply) == InstanceChannel::Answer::Yes;
}

}  // namespace

std::string InstanceChannel::ChannelFolder() {
    std::string base;
    // The session's runtime folder only when it is really this user's alone.
    if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt != nullptr && *rt == '/') {
        if (IsPrivateFolder(rt) && access(rt, W_OK) == 0) {
            base = rt;
        }
    }
    if (base.empty()) {
        base = PrivateTmpFolder();
        if (base.empty()) {
            return {};
        }
    }
    char name[32];
    std::snprintf(name, sizeof name, "/tessel-%016llx",
                  static_cast<unsigned long long>(Fnv1a(ProfileFolder())));
    std::string folder = base + name;
    if (!EnsurePrivateFolder(folder)) {
        // Someone else's in our own folder cannot be: only we can write there,
        // but a folder left open by hand is not used.
        return {};
    }
    return folder;
}

bool InstanceChannel::ActivateRunning(std::u16string_view caption, int timeoutMs) {
    const std::string folder = ChannelFolder();
    if (folder.empty()) {
        return false;
    }
    const std::string request = kRequest + ToUtf8(caption) + "\n";
    for (const std::string& path : OtherSockets(folder)) {
        if (Ask(path, request, timeoutMs)) {
            return true;
        }
    }
    return false;
}

bool InstanceChannel::HandOver(std::u16string_view path, int timeoutMs, bool offer) {
    const std::string folder = ChannelFolder();
    // A line break would end the request early and name another file.
    if (folder.empty() || path.empty() ||
        path.find_first_of(u"\r\n") != std::u16string_view::npos) {
        return false;
    }
    const std::vector<std::string> sockets = OtherSockets(folder);
    for (const char* mode : {"show\n", "take\n"}) {
        if (!offer && mode[0] == 't') {
            break;
        }
        const std::string request = kOpenRequest + std::string(mode) + ToUtf8(path) + "\n";
        for (const std::string& socket : sockets) {
            if (Ask(socket, request, timeoutMs)) {
                return true;
            }
        }
    }
    return false;
}

std::vector<int> InstanceChannel::OtherCopies() {
    std::vector<int> pids;
    const std::string folder = ChannelFolder();
    if (folder.empty()) {
        return pids;
    }
    for (const std::string& socket : OtherSockets(folder)) {
        const std::string name = socket.substr(folder.size() + 1);
        const std::string digits = name.substr(0, name.size() - 5);
        if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos &&
            digits.size() < 10) {
            pids.push_back(std::stoi(digits));
        }
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

InstanceChannel::Answer InstanceChannel::AskWindow(int pid, std::string_view verb,
                                                   std::u16string* text, int timeoutMs) {
    const std::string folder = ChannelFolder();
    if (folder.empty() || verb.find('\n') != std::string_view::npos) {
        return Answer::Gone;
    }
    std::string reply;
    const Answer answer = AskFor(folder + "/" + std::to_string(pid) + ".sock",
                                 kWindowRequest + std::string(verb) + "\n", timeoutMs, reply);
    if (text != nullptr) {
        // "1 TEXT\n"
        const std::size_t end = reply.find('\n');
        *text = reply.size() > 2 ? FromUtf8(std::string_view(reply).substr(2, end - 2))
                                 : std::u16string();
    }
    return answer;
}

bool InstanceChannel::Listen(Activator activator, Opener opener, WindowRequest windows) {
    Close();
    // Twice: a copy that closed meanwhile may have removed the empty folder.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string folder = ChannelFolder();
        if (folder.empty()) {
            return false;
        }
        const std::string path = folder + "/" + std::to_string(getpid()) + ".sock";
        sockaddr_un addr;
        if (!MakeAddress(path, addr)) {
            return false;
        }
        UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!fd) {
            return false;
        }
        // A file with our number can only be the leftover of a dead copy whose
        // process number has come round again.
        unlink(path.c_str());
        if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(fd.Get(), 8) != 0) {
            if (errno == ENOENT) {
                continue;
            }
            return false;
        }
        fd_ = std::move(fd);
        path_ = path;
        folder_ = folder;
        activator_ = std::move(activator);
        opener_ = std::move(opener);
        windows_ = std::move(windows);
        return true;
    }
    return false;
}

void InstanceChannel::Poll() {
    if (!fd_) {
        return;
    }
    for (;;) {
        UniqueFd connFd(accept4(fd_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        const int conn = connFd.Get();
        if (conn < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // EAGAIN: nothing waits
        }
        auto reply = std::make_shared<PendingReply>(std::move(connFd));
        std::string request;
        if (!ReadLines(conn, 2, request, 500, 4096)) {
            continue;  // the reply goes as a no
        }
        const std::string_view text(request);
        const std::size_t head = std::strlen(kRequest);
        const std::size_t openHead = std::strlen(kOpenRequest);
        const std::size_t windowHead = std::strlen(kWindowRequest);
        if (text.compare(0, windowHead, kWindowRequest) == 0 && windows_) {
            const std::size_t end = text.find('\n', windowHead);
            windows_(text.substr(windowHead, end - windowHead),
                     [reply](bool yes, std::u16string_view answer) {
                         std::string line = ToUtf8(answer);
                         // One line: a break in a title would end the answer early.
                         std::replace(line.begin(), line.end(), '\n', ' ');
                         std::replace(line.begin(), line.end(), '\r', ' ');
                         reply->Send(yes, line);
                     });
        } else if (text.compare(0, head, kRequest) == 0 && activator_) {
            const std::size_t end = text.find('\n', head);
            reply->Send(activator_(FromUtf8(text.substr(head, end - head))));
        } else if (text.compare(0, openHead, kOpenRequest) == 0 && opener_ &&
                   (CountLines(request) >= 3 || ReadLines(conn, 3, request, 500, 4096))) {
            const std::string_view all(request);
            const std::size_t modeEnd = all.find('\n', openHead);
            const std::string_view mode = all.substr(openHead, modeEnd - openHead);
            const std::size_t pathEnd = all.find('\n', modeEnd + 1);
            const std::u16string path = FromUtf8(all.substr(modeEnd + 1, pathEnd - modeEnd - 1));
            if (mode == "show" || mode == "take") {
                opener_(path, mode == "take", [reply](bool shown) { reply->Send(shown); });
            }
        }
    }
}

void InstanceChannel::Close() {
    if (fd_) {
        fd_.Reset();
        unlink(path_.c_str());
        path_.clear();
        // The folder goes with its last socket; rmdir leaves it when others remain.
        rmdir(folder_.c_str());
        folder_.clear();
    }
}

InstanceChannel::~InstanceChannel() {
    Close();
}

}  // namespace platform
