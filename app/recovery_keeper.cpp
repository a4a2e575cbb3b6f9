#include "app/recovery_keeper.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <new>

#include "app/sample_doc.h"
#include "buffer/lineend.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/win_app.h"
#include "platform/system/devicepath.h"
#include "platform/system/file_errors.h"
#include "platform/system/files.h"
#include "platform/system/host_files.h"
#include "platform/system/replacing_file.h"
#include "platform/system/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/controls/message_box.h"
#include "view/text_view.h"

namespace {

constexpr std::string_view kMagic = "TESSEL RECOVERY 1\n";
constexpr std::string_view kSuffix = ".rec";
constexpr char16_t kUnwritableFormat[] =
    u"The recovery folder %1 cannot be written (it is read-only or full), so no copy of the "
    u"unsaved text is kept. Save your work.";
constexpr char16_t kTooLargeFormat[] =
    u"There is not enough memory to recover the unsaved text of %1. The recovery copy is "
    u"kept in %2.";
constexpr char16_t kAskFormat[] =
    u"Tessel was closed without saving %1. Do you want to recover the unsaved text?";

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutUnits(std::string& out, std::u16string_view text) {
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    std::size_t at = out.size();
    out.resize(at + 2 * text.size());
    for (char16_t c : text) {
        out[at++] = static_cast<char>(c & 0xFF);
        out[at++] = static_cast<char>(c >> 8);
    }
}

// The copy's bytes from any sequence of lines, sized before it is filled.
template <typename LineAt>
std::string EncodeLines(std::uint32_t owner, int lineEndMode, std::u16string_view path,
                        std::size_t count, LineAt lineAt) {
    std::size_t size = kMagic.size() + 16 + 2 * path.size() + 4 * count;
    for (std::size_t i = 0; i < count; ++i)
        size += 2 * lineAt(i).size();
    std::string out;
    out.reserve(size);
    out += kMagic;
    PutU32(out, owner);
    PutU32(out, static_cast<std::uint32_t>(lineEndMode));
    PutUnits(out, path);
    PutU32(out, static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i)
        PutUnits(out, lineAt(i));
    return out;
}

// Reads what Put* wrote; every length is checked against what is left.
struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
    bool U32(std::uint32_t& v) {
        if (bytes.size() - at < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        at += 4;
        return true;
    }
    bool Units(std::u16string& text) {
        std::uint32_t n = 0;
        if (!U32(n) || (bytes.size() - at) / 2 < n)
            return false;
        text.resize(n);
        for (std::uint32_t i = 0; i < n; ++i, at += 2)
            text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                            (static_cast<unsigned char>(bytes[at + 1]) << 8));
        return true;
    }
};

// The recovery folder, made when missing (with the profile folder above it).
// Refused when the profile folder or the recovery folder is not the user's
// alone: whoever else can write there could plant a copy to be "recovered"
// into the user's files, or take the user's text away. Said once, on stderr.
enum class FolderState { Ready, Unwritable, Untrusted };

FolderState PrepareFolder(const std::string& folder) {
    const std::string profile = platform::ProfileFolder();
    if (!platform::MakeFolderTree(folder, 0700))
        return FolderState::Unwritable;
    if (platform::IsTrusted(profile, true) && platform::IsTrusted(folder, true))
        return FolderState::Ready;
    static std::once_flag said;
    std::call_once(said, [&profile] {
        std::fprintf(stderr,
                     "tessel: the profile folder %s can be written by other users; no recovery "
                     "copies are kept or offered there\n",
                     profile.c_str());
    });
    return FolderState::Untrusted;
}

bool EnsureFolder(const std::string& folder) {
    return PrepareFolder(folder) == FolderState::Ready;
}

std::string LockPath(const std::string& folder, std::uint32_t pid) {
    return folder + "/" + std::to_string(pid) + ".lock";
}

// True while the program that wrote a copy may still run: it holds its lock,
// or (where the file system has no locks) its process is there. A lock left
// by a program that was killed is removed while it is held here.
bool OwnerRuns(const std::string& folder, std::uint32_t owner) {
    if (owner == platform::ProcessId())
        return false;  // an earlier program with this id; this one has written nothing yet
    const std::string path = LockPath(folder, owner);
    // Missing: its program ended. Not the user's own: it says nothing either way.
    if (!platform::HostEntryExists(path))
        return false;
    if (!platform::IsTrusted(path))
        return platform::ProcessExists(owner);
    platform::LockFile lock;
    switch (lock.TryLock(path, false)) {
        case platform::LockFile::State::Mine:
            lock.RemoveAndRelease();
            return false;
        case platform::LockFile::State::HeldElsewhere:
            return true;
        case platform::LockFile::State::Gone:
            return false;
        case platform::LockFile::State::Unsupported:
        case platform::LockFile::State::Failed:
            break;
    }
    return platform::ProcessExists(owner);
}

}  // namespace

CRecoveryKeeper::CRecoveryKeeper(CSampleDoc& document) : Document(&document) {
    // This program's own names: two programs with the same file open (or a
    // later one given the id of one that was killed) never write over, or
    // remove, each other's copy.
    char tag[48];
    std::snprintf(tag, sizeof tag, "%u-%llx", static_cast<unsigned>(platform::ProcessId()),
                  static_cast<unsigned long long>(
                      std::chrono::system_clock::now().time_since_epoch().count()));
    Tag = tag;
    Document->TextBuffer().AttachView(this);
    const std::string folder = Folder();
    // Without the lock (a file system that has none), others fall back on
    // whether this process is there; the copies are kept either way.
    if (EnsureFolder(folder))
        (void)Lock.TryLock(LockPath(folder, platform::ProcessId()), true);
    Worker = std::thread([this] { WorkerLoop(); });
}

CRecoveryKeeper::~CRecoveryKeeper() {
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Stop = true;
    }
    Signal.notify_all();
    Worker.join();
    ForgetDocument();
    Lock.RemoveAndRelease();
}

void CRecoveryKeeper::ForgetDocument() {
    if (Document != nullptr) {
        Document->TextBuffer().DetachView(this);
        Document->SetObserver(nullptr);
    }
    Document = nullptr;
}

std::string CRecoveryKeeper::Folder() {
    return platform::ProfileFolder() + "/recovery";
}

std::string CRecoveryKeeper::CopyPath() const {
    const std::u16string path = Document != nullptr ? Document->PathName() : std::u16string();
    if (path.empty())
        return Folder() + "/untitled-" + Tag + std::string(kSuffix);
    char name[32];
    std::snprintf(name, sizeof name, "/%016zx-", std::hash<std::u16string>{}(path));
    return Folder() + name + Tag + std::string(kSuffix);
}

void CRecoveryKeeper::OnTextChanged(CTextBufferView*, const ChangeContext*, unsigned, int) {
    ++Changes;
}

std::string CRecoveryKeeper::Encode(const RecoveryCopy& copy) {
    return EncodeLines(copy.owner, copy.lineEndMode, copy.path, copy.lines.size(),
                       [&copy](std::size_t i) { return std::u16string_view(copy.lines[i]); });
}

std::string CRecoveryKeeper::Encode(const CTextBuffer& buffer, std::u16string_view path) {
    return EncodeLines(platform::ProcessId(), buffer.LineEndMode(), path,
                       static_cast<std::size_t>(buffer.LineCount()),
                       [&buffer](std::size_t i) { return buffer.LineView(static_cast<int>(i)); });
}

bool CRecoveryKeeper::Decode(const std::string& bytes, RecoveryCopy& copy) {
    copy = RecoveryCopy();
    if (bytes.compare(0, kMagic.size(), kMagic) != 0)
        return false;
    Reader in{bytes, kMagic.size()};
    std::uint32_t mode = 0, count = 0;
    if (!in.U32(copy.owner) || !in.U32(mode) || !in.Units(copy.path) || !in.U32(count))
        return false;
    copy.lineEndMode = static_cast<int>(mode);
    // Each line takes at least its length field: a count beyond that is damage.
    if (count == 0 || (bytes.size() - in.at) / 4 < count)
        return false;
    copy.lines.resize(count);
    for (std::u16string& line : copy.lines)
        if (!in.Units(line))
            return false;
    return in.at == bytes.size();
}

bool CRecoveryKeeper::DecodeHeader(const std::string& bytes, RecoveryCopy& copy) {
    copy = RecoveryCopy();
    if (bytes.compare(0, kMagic.size(), kMagic) != 0)
        return false;
    Reader in{bytes, kMagic.size()};
    std::uint32_t mode = 0;
    if (!in.U32(copy.owner) || !in.U32(mode) || !in.Units(copy.path))
        return false;
    copy.lineEndMode = static_cast<int>(mode);
    return true;
}

bool CRecoveryKeeper::ReadCopy(const std::string& hostPath, RecoveryCopy& copy, bool headerOnly) {
    return ReadCopyChecked(hostPath, copy, headerOnly) == CopyRead::Read;
}

CRecoveryKeeper::CopyRead CRecoveryKeeper::ReadCopyChecked(const std::string& hostPath,
                                                           RecoveryCopy& copy, bool headerOnly) {
    // Only a regular file of the user's own that nobody else may write: a
    // link, a FIFO or a device there is not a copy this program wrote, and
    // reading one could block or never end. Its size is read once, so a file
    // that grows is not followed.
    platform::ReadLimits limits;
    limits.followLinks = false;
    limits.trustedOnly = true;
    // The magic line, owner, mode and the longest path a copy can hold.
    constexpr std::size_t kHeaderMax = kMagic.size() + 12 + 2 * 65536;
    limits.maxBytes = headerOnly ? kHeaderMax : std::numeric_limits<std::size_t>::max();
    limits.prefixOnly = headerOnly;
    std::string bytes;
    const platform::ReadResult read = platform::ReadRegularFile(hostPath, limits, bytes);
    if (read == platform::ReadResult::OutOfMemory)
        return CopyRead::TooLarge;
    if (read != platform::ReadResult::Read)
        return CopyRead::Unusable;
    try {
        return (headerOnly ? DecodeHeader(bytes, copy) : Decode(bytes, copy)) ? CopyRead::Read
                                                                              : CopyRead::Unusable;
    } catch (const std::bad_alloc&) {
        copy = RecoveryCopy();
        return CopyRead::TooLarge;
    }
}

void CRecoveryKeeper::Snapshot() {
    if (Document == nullptr || !Document->TextBuffer().IsReady())
        return;
    // The copy of the text is all the UI thread does; the disk is the worker's.
    Job job{CopyPath(), Encode(Document->TextBuffer(), Document->PathName())};
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Pending = std::move(job);
    }
    Signal.notify_all();
    // A Save As moved the document: its copy under the old name is stale.
    if (!WrittenPath.empty() && WrittenPath != CopyPath()) {
        Flush();
        (void)platform::RemoveHostFile(WrittenPath);  // not there is as good as removed
    }
    WrittenPath = CopyPath();
    CopiedChanges = Changes;
}

void CRecoveryKeeper::WorkerLoop() {
    std::unique_lock<std::mutex> lock(Mutex);
    while (true) {
        Signal.wait(lock, [this] { return Stop || Pending.has_value(); });
        if (!Pending)
            return;  // stopping, nothing left to write
        Job job = std::move(*Pending);
        Pending.reset();
        Busy = true;
        lock.unlock();
        // Whole or not at all, readable by the user alone.
        const FolderState folder = PrepareFolder(Folder());
        bool written = false;
        if (folder == FolderState::Ready) {
            platform::ReplacingFile out;
            written = out.OpenHost(job.path, u"TES", 0600) &&
                      out.Write(job.bytes.data(), job.bytes.size()) && out.Commit();
            if (!written)
                out.Discard();
        }
        lock.lock();
        // A folder refused for its owner was said once already, on stderr.
        if (!written && folder != FolderState::Untrusted)
            WriteFailed = true;
        Busy = false;
        Signal.notify_all();
    }
}

void CRecoveryKeeper::TellIfUnwritable() {
    {
        std::lock_guard<std::mutex> lock(Mutex);
        if (ToldUnwritable)
            return;
    }
    // A folder that cannot be made is known at once; a write that failed
    // (a full disk) when the worker comes back.
    const bool folderMissing = PrepareFolder(Folder()) == FolderState::Unwritable;
    {
        std::lock_guard<std::mutex> lock(Mutex);
        if (!WriteFailed && !folderMissing)
            return;
        ToldUnwritable = true;
    }
    // Once: the user can save, or make room, but should know the text is not kept.
    platform::ShowMessageBox(
        platform::ApplicationMainWindow(),
        platform::FormatMessageText(kUnwritableFormat,
                                    {platform::ShownPath(platform::HostToDevice(Folder()))}),
        platform::ApplicationName(), platform::MessageButtons::Ok,
        platform::MessageIcon::Exclamation);
}

void CRecoveryKeeper::Flush() {
    std::unique_lock<std::mutex> lock(Mutex);
    Signal.wait(lock, [this] { return !Pending && !Busy; });
}

void CRecoveryKeeper::OnIdle() {
    if (Document == nullptr)
        return;
    if (Document->IsModified())
        TellIfUnwritable();
    if (!Document->IsModified()) {
        if (!WrittenPath.empty())
            Discard();
        return;
    }
    if (Changes != CopiedChanges || WrittenPath != CopyPath())
        Snapshot();
}

void CRecoveryKeeper::WriteNow() {
    if (Document != nullptr && Document->IsModified())
        Snapshot();
    else if (Document != nullptr && !WrittenPath.empty())
        Discard();  // undone to the saved text since the last tick: nothing is unsaved
    Flush();
}

void CRecoveryKeeper::Discard() {
    {
        std::unique_lock<std::mutex> lock(Mutex);
        Pending.reset();
        Signal.wait(lock, [this] { return !Busy; });
    }
    // A copy that cannot be removed stays and is offered at the next start.
    if (!WrittenPath.empty())
        (void)platform::RemoveHostFile(WrittenPath);
    (void)platform::RemoveHostFile(CopyPath());
    WrittenPath.clear();
    CopiedChanges = Changes;
}

void CRecoveryKeeper::OnTerminationSignal() {
    // The UI thread takes the newest text; if it does not come round in
    // time (busy in a long operation), the last copy handed over is written.
    // Once the UI thread has left its loop it answers no more: no wait then.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> written = done->get_future();
    bool asked = false;
    {
        std::lock_guard<std::mutex> lock(Mutex);
        if (UiAnswers && platform::Application::Exists()) {
            asked = true;
            UiRequest = done;
            platform::Application::Current().PostFromAnyThread([this, done] {
                WriteNow();
                AnswerUi(done);
            });
        }
    }
    if (!asked || written.wait_for(std::chrono::seconds(3)) != std::future_status::ready)
        Flush();
}

void CRecoveryKeeper::AnswerUi(const std::shared_ptr<std::promise<void>>& request) {
    std::lock_guard<std::mutex> lock(Mutex);
    if (UiRequest == request) {
        UiRequest.reset();
        request->set_value();
    }
}

void CRecoveryKeeper::StopAnsweringSignals() {
    std::shared_ptr<std::promise<void>> request;
    {
        std::lock_guard<std::mutex> lock(Mutex);
        UiAnswers = false;
        request = UiRequest;
    }
    // A signal came while the loop was ending: its request is answered here,
    // on the UI thread, instead of being left to time out.
    if (request) {
        WriteNow();
        AnswerUi(request);
    }
}

void CRecoveryKeeper::OfferLeftCopies() {
    const std::string folder = Folder();
    std::vector<std::string> names, all;
    // Nothing is offered from a folder others can write.
    if (!EnsureFolder(folder) || !platform::ListHostFolder(folder, all))
        return;
    for (std::string& name : all) {
        if (name.size() > kSuffix.size() &&
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        // The header first: a copy of a program that still runs, or a file
        // that is no copy at all, is not read whole.
        RecoveryCopy copy;
        if (!ReadCopy(path, copy, true) || OwnerRuns(folder, copy.owner))
            continue;  // a damaged copy is left for a person to look at
        const std::u16string shown =
            copy.path.empty() ? std::u16string(u"Untitled.cpp") : platform::ShownPath(copy.path);
        // Kept for a start with more memory; this one goes on without it.
        auto sayTooLarge = [&shown, &path] {
            platform::ShowMessageBox(
                platform::ApplicationMainWindow(),
                platform::FormatMessageText(
                    kTooLargeFormat, {shown, platform::ShownPath(platform::HostToDevice(path))}),
                platform::ApplicationName(), platform::MessageButtons::Ok,
                platform::MessageIcon::Exclamation);
        };
        const CopyRead whole = ReadCopyChecked(path, copy, false);
        if (whole == CopyRead::TooLarge) {
            sayTooLarge();
            continue;
        }
        if (whole != CopyRead::Read)
            continue;
        // Only a No deletes: Escape, or a question nobody answers (a script
        // without the step), keeps the copy for the next start.
        const int answer = platform::ShowMessageBox(
            platform::ApplicationMainWindow(), platform::FormatMessageText(kAskFormat, {shown}),
            platform::ApplicationName(),
            {{platform::ANSWER_YES, u"&Yes"}, {platform::ANSWER_NO, u"&No"}},
            platform::MessageIcon::Question, platform::ANSWER_CANCEL);
        if (answer == platform::ANSWER_NO) {
            (void)platform::RemoveHostFile(
                path);  // a copy that stays is offered again at the next start
            continue;
        }
        if (answer != platform::ANSWER_YES)
            return;
        bool restored = false;
        try {
            restored = Restore(copy);
        } catch (const std::bad_alloc&) {
            // Part of the text may be in: the document starts afresh instead
            // (no save prompt for a half-restored text), and the copy stays.
            if (Document != nullptr) {
                Document->InitNewDocument();
                Document->UpdateAllViewsInitial();
            }
            sayTooLarge();
            return;
        }
        if (restored) {
            // The text lives on in this program's copy now.
            WriteNow();
            if (path != WrittenPath)
                (void)platform::RemoveHostFile(
                    path);  // a copy that stays is offered again at the next start
        }
        return;  // one document at a time; the others wait for the next start
    }
}

bool CRecoveryKeeper::Restore(const RecoveryCopy& copy) {
    platform::CWinApp* app = platform::CWinApp::Current();
    if (app == nullptr)
        return false;
    platform::FileAttributes attributes;
    const bool onDisk = !copy.path.empty() && platform::GetFileAttributes(copy.path, attributes) &&
                        !attributes.directory;
    if (onDisk ? app->OpenDocumentFile(copy.path) == nullptr : app->FileNew() == nullptr)
        return false;
    const platform::CDocument* current =
        app->DocTemplate() != nullptr ? app->DocTemplate()->Document() : nullptr;
    if (Document == nullptr || Document != current)
        return false;
    if (!onDisk && !copy.path.empty()) {
        // The file has gone: the text keeps its name, and Save asks where to put it.
        CSampleDoc::ChooseLanguage(copy.path);
        Document->SetPathName(copy.path);
    }
    CTextBuffer& buffer = Document->TextBuffer();
    // One undo step back to the text on disk; a read-only file takes it too,
    // Save then goes to Save As.
    const bool readOnly = buffer.ReadOnlyFlag();
    buffer.SetReadOnlyFlag(false);
    buffer.OpenUndoGroup(false);
    const int last = buffer.LineCount() - 1;
    int endLine = 0, endChar = 0;
    buffer.DeleteRange(nullptr, 0, 0, last, buffer.LineLength(last));
    // Line by line: a CR inside a line is text, not a line break.
    buffer.InsertLinesAt(nullptr, 0, 0, copy.lines, endLine, endChar);
    buffer.CloseUndoGroup();
    buffer.SetReadOnlyFlag(readOnly);
    if (copy.lineEndMode >= LINEEND_CRLF && copy.lineEndMode <= LINEEND_LF)
        buffer.SetLineEndMode(copy.lineEndMode);
    for (platform::CView* view : Document->Views()) {
        if (auto* textView = dynamic_cast<CTextView*>(view))
            textView->MoveCaret({0, 0});
    }
    return Document->IsModified();
}
