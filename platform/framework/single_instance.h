#pragma once
// Lets copies of the program that share one settings profile find each other.
// Each running copy listens on a socket of its own in a per-user runtime folder
// for that profile; a new copy asks each of them whether it shows a top-level
// window with a given caption, and the one that does brings it to the front.
// A copy that died leaves a socket nobody answers on; it is removed and never
// blocks a start.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/unique_fd.h"

namespace platform {

class InstanceChannel {
  public:
    // Answers a request: true when this copy had a top-level window with the
    // exact caption and brought it to the front.
    using Activator = std::function<bool(std::u16string_view caption)>;
    // Answers a path handed over: `take` false asks "do you have this file
    // open?" (a yes brings it to the front), `take` true "will you open it
    // in place of an unchanged new document?". `reply` may be called later,
    // once the file is shown; a reply never called is a no.
    using Reply = std::function<void(bool shown)>;
    using Opener = std::function<void(std::u16string_view path, bool take, Reply reply)>;
    // Answers a request about this copy's window: "front" (bring it to the
    // front), "title" (the title it shows, as `text`), "exit" (end after
    // asking about unsaved changes: yes once it ends, no when the user kept
    // it). `reply` may be called later; never called, it is a no.
    using WindowReply = std::function<void(bool yes, std::u16string_view text)>;
    using WindowRequest = std::function<void(std::string_view verb, WindowReply reply)>;

    enum class Answer { Yes, No, Gone };

    InstanceChannel() = default;
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // $XDG_RUNTIME_DIR (when it is this user's and nobody else may write it;
    // else a private folder under /tmp, "tessel-<uid>" or, when another user
    // holds that name, the first "tessel-<uid>-N" of ours) / a folder named
    // after the profile folder. Created (mode 0700) when missing.
    static std::string ChannelFolder();

    // Asks every other copy of this profile; true when one of them answered yes.
    // Leftover sockets of dead copies are deleted on the way.
    static bool ActivateRunning(std::u16string_view caption, int timeoutMs = 2000);

    // Hands `path` (a device path) to the other copies of this profile: first
    // one that has it open brings it to the front, else one that shows only
    // an unchanged new document opens it. True once a copy says the file is
    // shown; `timeoutMs` bounds the wait for each copy (opening may take long).
    // With `offer` false only a copy that has the file open is asked to show it.
    static bool HandOver(std::u16string_view path, int timeoutMs = 60000, bool offer = true);

    // The process numbers of the other copies of this profile, ascending.
    static std::vector<int> OtherCopies();
    // Sends a window request (see WindowRequest) to the copy `pid`; `text`
    // receives its answer's text. Gone when no such copy answers any more.
    static Answer AskWindow(int pid, std::string_view verb, std::u16string* text = nullptr,
                            int timeoutMs = 2000);

    // Makes this copy findable. False when the socket cannot be made.
    bool Listen(Activator activator, Opener opener = {}, WindowRequest windows = {});
    bool Listening() const { return fd_.Valid(); }
    // The listening socket, for a message loop that waits on descriptors.
    int Fd() const { return fd_.Get(); }
    // Answers the requests that wait now; returns at once when there are none.
    void Poll();
    void Close();

  private:
    UniqueFd fd_;
    std::string path_;
    std::string folder_;
    Activator activator_;
    Opener opener_;
    WindowRequest windows_;
};

}  // namespace platform
