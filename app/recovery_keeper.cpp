#include "app/recovery_keeper.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>

#include "app/sample_doc.h"
#include "buffer/lineend.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/win_app.h"
#include "platform/system/appending_file.h"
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

constexpr std::string_view kSuffix = ".rec";
std::atomic<std::uint64_t> journalLimit{std::uint64_t{64} << 20};
constexpr std::string_view kHeldSuffix = ".held";
constexpr char16_t kUnwritableFormat[] =
    u"The recovery folder %1 cannot be written (it is read-only or full), so no copy of the "
    u"unsaved text is kept. Save your work.";
constexpr char16_t kTooLargeFormat[] =
    u"There is not enough memory to recover the unsaved text of %1. The recovery copy is "
    u"kept in %2.";
constexpr char16_t kAskFormat[] =
    u"Tessel was closed without saving %1. Do you want to recover the unsaved text?";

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
    CTextBuffer& buffer = Document->TextBuffer();
    buffer.AttachView(this);
    // The text there now is where the first journal starts; one changed
    // already is taken whole at the first copy.
    if (!buffer.IsModified())
        StartGeneration(std::nullopt);
    const std::string folder = Folder();
    // Without the lock (a file system that has none), others fall back on
    // whether this process is there; the copies are kept either way.
    if (EnsureFolder(folder))
        (void)Lock.TryLock(LockPath(folder, platform::ProcessId()), true);
    Worker = std::thread([this] { WorkerLoop(); });
}

CRecoveryKeeper::~CRecoveryKeeper() {
    // A journal set aside holds nothing unsaved: it goes with the program.
    if (Parked)
        Push({Job::Kind::Drop, Generation});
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

void CRecoveryKeeper::StartGeneration(std::optional<Start> start) {
    // What the last generation left on the disk has nothing to do with this text.
    if (Sent || Parked)
        Push({Job::Kind::Drop, Generation});
    ++Generation;
    Log.Clear();
    Sent = false;
    Parked = false;
    if (!start && Document != nullptr) {
        const CTextBuffer& buffer = Document->TextBuffer();
        const CTextBuffer::LoadOrigin& origin = buffer.Origin();
        start = Start();
        start->lineEndMode = buffer.LineEndMode();
        if (origin.fromFile) {
            start->kind = Start::Kind::File;
            start->source = origin.path;
            start->stamp = origin.stamp;
            start->codePage = origin.page == platform::CodePage::Windows1252 ? 1 : 0;
            start->lineEndMode = origin.lineEndMode;
        }
    }
    NextStart = std::move(start);
}

void CRecoveryKeeper::OnTextChanged(CTextBufferView*, const ChangeContext* context, unsigned hints,
                                    int) {
    ++Changes;
    if ((hints & HINT_RESET) != 0) {
        StartGeneration(std::nullopt);
        return;
    }
    if (context != nullptr && Document != nullptr)
        Log.Record(Document->TextBuffer(), *context);
}

std::string CRecoveryKeeper::Encode(const RecoveryCopy& copy) {
    return recovery::EncodeWholeCopy(copy);
}

std::string CRecoveryKeeper::Encode(const CTextBuffer& buffer, std::u16string_view path) {
    return recovery::EncodeWholeCopy(buffer, path, platform::ProcessId());
}

bool CRecoveryKeeper::Decode(const std::string& bytes, RecoveryCopy& copy) {
    return recovery::DecodeWholeCopy(bytes, copy);
}

bool CRecoveryKeeper::DecodeHeader(const std::string& bytes, RecoveryCopy& copy) {
    return recovery::DecodeCopyHeader(bytes, copy);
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
    limits.maxBytes = headerOnly ? recovery::kHeaderMax : std::numeric_limits<std::size_t>::max();
    limits.prefixOnly = headerOnly;
    std::string bytes;
    const platform::ReadResult read = platform::ReadRegularFile(hostPath, limits, bytes);
    if (read == platform::ReadResult::OutOfMemory)
        return CopyRead::TooLarge;
    if (read != platform::ReadResult::Read)
        return CopyRead::Unusable;
    try {
        if (headerOnly)
            return DecodeHeader(bytes, copy) ? CopyRead::Read : CopyRead::Unusable;
        if (!recovery::IsJournal(bytes))
            return Decode(bytes, copy) ? CopyRead::Read : CopyRead::Unusable;
        // A journal's base lives beside it, in the same folder.
        const std::size_t slash = hostPath.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : hostPath.substr(0, slash);
        std::string why;
        switch (recovery::ReadJournal(folder, bytes, copy, why)) {
            case recovery::ReadOutcome::Read:
                return CopyRead::Read;
            case recovery::ReadOutcome::TooLarge:
                return CopyRead::TooLarge;
            case recovery::ReadOutcome::Unusable:
                break;
        }
        std::fprintf(stderr, "tessel: %s cannot be recovered: %s; it is left as it is\n",
                     hostPath.c_str(), why.c_str());
        copy = RecoveryCopy();
        return CopyRead::Unusable;
    } catch (const std::bad_alloc&) {
        copy = RecoveryCopy();
        return CopyRead::TooLarge;
    }
}

void CRecoveryKeeper::Push(Job job) {
    {
        std::lock_guard<std::mutex> lock(Mutex);
        // Edits waiting for the worker go out in one write.
        if (job.kind == Job::Kind::Append && !Jobs.empty() &&
            Jobs.back().kind == Job::Kind::Append && Jobs.back().generation == job.generation &&
            !job.start) {
            Job& last = Jobs.back();
            last.records += job.records;
            last.copyPath = std::move(job.copyPath);
            last.path = std::move(job.path);
            last.lineEndMode = job.lineEndMode;
        } else {
            Jobs.push_back(std::move(job));
        }
    }
    Signal.notify_all();
}

void CRecoveryKeeper::Snapshot() {
    if (Document == nullptr || !Document->TextBuffer().IsReady())
        return;
    const CTextBuffer& buffer = Document->TextBuffer();
    bool whole = !Sent && !NextStart;
    {
        std::lock_guard<std::mutex> lock(Mutex);
        whole = whole || WholeNeeded == Generation;
    }
    if (whole) {
        // The one case the UI thread copies the whole text: there is no
        // file that holds what the edits apply to (it changed on disk
        // since it was loaded).
        Start start;
        start.kind = Start::Kind::Whole;
        start.whole = Encode(buffer, Document->PathName());
        StartGeneration(std::move(start));
    }
    Job job;
    job.generation = Generation;
    if (!Sent)
        job.start = std::move(NextStart);
    NextStart.reset();
    job.path = Document->PathName();
    job.lineEndMode = buffer.LineEndMode();
    job.records = Log.TakeRecords(job.lineEndMode, job.path);
    job.copyPath = CopyPath();
    Push(std::move(job));
    Sent = true;
    Parked = false;
    WrittenPath = CopyPath();
    CopiedChanges = Changes;
}

void CRecoveryKeeper::RemoveFiles(OnDisk& disk) {
    for (const std::string* path : {&disk.journal, &disk.held})
        if (!path->empty())
            (void)platform::RemoveHostFile(*path);  // one left is swept or offered at a start
    disk = OnDisk{disk.generation};
}

bool CRecoveryKeeper::WorkAppend(Job& job, OnDisk& disk, bool folderReady) {
    if (job.generation != disk.generation) {
        RemoveFiles(disk);
        disk.generation = job.generation;
    }
    if (job.start)
        disk.start = std::move(job.start);
    if (disk.broken)
        return true;  // the UI thread starts a new journal with the whole text
    // Kept until written: a journal lacking an edit would recover a wrong text.
    disk.unwritten += job.records;
    std::string().swap(job.records);
    if (!folderReady)
        return false;
    const std::string folder = Folder();
    if (!disk.live) {
        if (!disk.start) {
            disk.broken = true;
            return true;
        }
        const Start& start = *disk.start;
        recovery::JournalHeader header;
        header.owner = platform::ProcessId();
        header.lineEndMode = job.lineEndMode;
        header.path = job.path;
        header.base.lineEndMode = static_cast<std::uint32_t>(start.lineEndMode);
        if (start.kind == Start::Kind::File) {
            header.base.kind = recovery::JournalBase::FileBytes;
            header.base.codePage = start.codePage;
            header.base.size =
                static_cast<std::uint64_t>(std::max<std::int64_t>(start.stamp.size, 0));
        } else if (start.kind == Start::Kind::Whole) {
            header.base.kind = recovery::JournalBase::WholeCopy;
            header.base.size = start.whole.size();
        }
        platform::ReplacingFile out;
        const recovery::StartResult result =
            out.OpenHost(job.copyPath, u"TES", 0600)
                ? recovery::WriteJournalStart(out, header, start.source, start.stamp, start.whole)
                : recovery::StartResult::Failed;
        if (result == recovery::StartResult::Changed) {
            // What the edits apply to is gone: the UI thread copies the text.
            out.Discard();
            std::lock_guard<std::mutex> lock(Mutex);
            WholeNeeded = disk.generation;
            disk.broken = true;
            std::string().swap(disk.unwritten);
            return true;
        }
        if (result != recovery::StartResult::Written ||
            !out.Write(disk.unwritten.data(), disk.unwritten.size()) || !out.Commit()) {
            out.Discard();
            return false;  // tried again with the next edits
        }
        disk.live = true;
        disk.baseBytes = header.base.size;
        disk.recordBytes = disk.unwritten.size();
        disk.journal = job.copyPath;
        disk.held =
            folder + "/" + Tag + "-" + std::to_string(disk.generation) + std::string(kHeldSuffix);
        disk.start.reset();
        std::string().swap(disk.unwritten);
        return true;
    }
    // Back from being set aside, or moved with the document (Save As).
    const std::string& from = disk.parked ? disk.held : disk.journal;
    if (from != job.copyPath) {
        if (!platform::RenameHostFile(from, job.copyPath))
            return false;
        disk.journal = job.copyPath;
        disk.parked = false;
    }
    if (!platform::AppendToHostFile(disk.journal, disk.unwritten.data(), disk.unwritten.size()))
        return false;
    disk.recordBytes += disk.unwritten.size();
    std::string().swap(disk.unwritten);
    if (disk.recordBytes > std::max(journalLimit.load(), 2 * disk.baseBytes))
        Compact(disk);
    return true;
}

void CRecoveryKeeper::SetJournalLimit(std::uint64_t bytes) {
    journalLimit = bytes;
}

void CRecoveryKeeper::Compact(OnDisk& disk) {
    // Read back as a reader at the next start would, and written in its
    // place in one step: a kill meanwhile leaves the journal as it was.
    try {
        platform::ReadLimits limits;
        limits.followLinks = false;
        limits.trustedOnly = true;
        limits.maxBytes = std::numeric_limits<std::size_t>::max();
        std::string bytes;
        if (platform::ReadRegularFile(disk.journal, limits, bytes) != platform::ReadResult::Read)
            return;
        CTextBuffer text;
        RecoveryCopy copy;
        std::string why;
        if (recovery::ReplayJournal(Folder(), bytes, text, copy, why) !=
            recovery::ReadOutcome::Read)
            return;
        std::string().swap(bytes);
        platform::ReplacingFile out;
        if (!out.OpenHost(disk.journal, u"TES", 0600) ||
            !recovery::WriteCompactedJournal(out, platform::ProcessId(), copy.path, text) ||
            !out.Commit()) {
            out.Discard();
            return;
        }
        disk.baseBytes = 0;
        for (int i = 0; i < text.LineCount(); ++i)
            disk.baseBytes += 4 + 2 * static_cast<std::uint64_t>(text.LineLength(i));
        disk.recordBytes = 0;
    } catch (const std::bad_alloc&) {
        // Not now: the journal as it stands is still whole.
    }
}

void CRecoveryKeeper::WorkPark(OnDisk& disk) {
    if (!disk.live || disk.parked)
        return;
    // Nothing unsaved: no copy to offer, but the journal goes on from here
    // at the next change, without a new base.
    if (platform::RenameHostFile(disk.journal, disk.held)) {
        disk.parked = true;
        return;
    }
    RemoveFiles(disk);
    disk.broken = true;
}

void CRecoveryKeeper::WorkerLoop() {
    OnDisk disk;
    std::unique_lock<std::mutex> lock(Mutex);
    while (true) {
        Signal.wait(lock, [this] { return Stop || !Jobs.empty(); });
        if (Jobs.empty())
            return;  // stopping, nothing left to write
        Job job = std::move(Jobs.front());
        Jobs.pop_front();
        Busy = true;
        lock.unlock();
        // Whole or not at all, readable by the user alone.
        const FolderState folder = PrepareFolder(Folder());
        bool written = true;
        if (job.kind == Job::Kind::Drop) {
            if (job.generation == disk.generation)
                RemoveFiles(disk);
        } else if (job.kind == Job::Kind::Park) {
            if (job.generation == disk.generation)
                WorkPark(disk);
        } else {
            written = WorkAppend(job, disk, folder == FolderState::Ready);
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
    Signal.wait(lock, [this] { return Jobs.empty() && !Busy; });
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
    bool restart = false;
    {
        std::lock_guard<std::mutex> lock(Mutex);
        restart = WholeNeeded == Generation;
    }
    if (Changes != CopiedChanges || WrittenPath != CopyPath() || restart)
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
    // Every edit handed over is written first: the journal set aside must
    // hold them all to go on from there.
    if (Sent && !Parked) {
        Push({Job::Kind::Park, Generation});
        Parked = true;
    }
    Flush();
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

void CRecoveryKeeper::SweepLeftovers(const std::string& folder,
                                     const std::vector<std::string>& all) {
    constexpr std::string_view kHeld = kHeldSuffix;
    for (const std::string& name : all) {
        // A journal set aside held no unsaved text, and a reading's file is
        // a copy of one: once their program has ended they are of no use.
        std::uint32_t owner = 0;
        const bool held = name.size() > kHeld.size() &&
                          name.compare(name.size() - kHeld.size(), kHeld.size(), kHeld) == 0;
        if (held) {
            RecoveryCopy copy;
            if (!ReadCopy(folder + "/" + name, copy, true))
                continue;  // not one of ours: left alone
            owner = copy.owner;
        } else if (!recovery::IsReadingFile(name, owner)) {
            continue;
        }
        const std::string path = folder + "/" + name;
        if (owner != platform::ProcessId() && !OwnerRuns(folder, owner) &&
            platform::IsTrusted(path))
            (void)platform::RemoveHostFile(path);  // tried again at the next start
    }
}

void CRecoveryKeeper::OfferLeftCopies() {
    const std::string folder = Folder();
    std::vector<std::string> names, all;
    // Nothing is offered from a folder others can write.
    if (!EnsureFolder(folder) || !platform::ListHostFolder(folder, all))
        return;
    SweepLeftovers(folder, all);
    for (std::string& name : all) {
        if (name.size() > kSuffix.size() &&
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    // The copy of the file this window was started with comes first: the
    // file named is the one asked about, another window's file waits.
    if (Document != nullptr && !Document->PathName().empty())
        std::stable_partition(names.begin(), names.end(), [&](const std::string& name) {
            RecoveryCopy head;
            return ReadCopy(folder + "/" + name, head, true) && head.path == Document->PathName();
        });
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        // The header first: a copy of a program that still runs, or a file
        // that is no copy at all, is not read whole.
        RecoveryCopy copy;
        if (!ReadCopy(path, copy, true) || OwnerRuns(folder, copy.owner))
            continue;  // a damaged copy is left for a person to look at
        // Kept for a start with more memory; this one goes on without it.
        auto shownPath = [&copy] {
            return copy.path.empty() ? std::u16string(u"Untitled.cpp")
                                     : platform::ShownPath(copy.path);
        };
        std::u16string shown = shownPath();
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
        // A journal names the document as it was last (after a Save As).
        shown = shownPath();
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
