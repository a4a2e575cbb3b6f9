#pragma once
// CRecoveryKeeper: a recovery copy of the modified document in the profile
// folder, so unsaved text survives a crash, a kill or a closed terminal, and
// the offer of such copies at the next start.
//
// The copy is a journal (see recovery_journal.h): the keeper hears of every
// edit and logs it; when the program is idle (the main frame's timer, at most
// once a period while typing goes on) the edits logged since the last time are
// handed to a worker thread, which appends them to the journal. The UI thread
// so pays for what changed, never for the whole text. The journal's base, the
// text it starts from, is made by the worker too: a copy of the file the text
// was loaded from, checked to be still that file; only when it has changed
// since does the UI thread take one whole copy of the text instead.
//
// There is one journal per document and program (mode 0600), holding the
// document's path and the process id of the program that wrote it. While the
// document has no unsaved changes its journal is set aside under another
// name, so it goes on from there at the next change. A running program holds
// a lock on "<pid>.lock" in the same folder, so a copy whose program still
// runs is never offered.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/recovery_journal.h"
#include "app/sample_doc.h"
#include "buffer/textbufferview.h"
#include "platform/system/host_files.h"

class CSampleDoc;
class CTextBuffer;

class CRecoveryKeeper : public CTextBufferView, public DocumentObserver {
  public:
    static constexpr int TIMER_ID = 1002;
    static constexpr int PERIOD_MS = 2000;

    explicit CRecoveryKeeper(CSampleDoc& document);
    // The document is destroyed first at exit: from then on there is nothing to copy.
    void ForgetDocument();
    // Lets a copy being written finish; the copy stays (the end was not a
    // clean exit unless Discard was called).
    ~CRecoveryKeeper() override;
    CRecoveryKeeper(const CRecoveryKeeper&) = delete;
    CRecoveryKeeper& operator=(const CRecoveryKeeper&) = delete;

    void OnTextChanged(CTextBufferView* sourceView, const ChangeContext* context, unsigned hints,
                       int line) override;
    // DocumentObserver: saved or given up, the copy goes; a document that
    // goes leaves nothing to copy.
    void ChangesSettled() override { Discard(); }
    void DocumentGone() override { ForgetDocument(); }

    // The idle tick: a copy of a text changed since the last one is handed to
    // the worker; an unmodified document's copy is removed.
    void OnIdle();
    // Takes the copy now and waits until it is on the disk.
    void WriteNow();
    // Removes the document's copy: it was saved, or its changes discarded.
    void Discard();
    // At start-up: asks about each copy left by a program that no longer
    // runs; Yes opens it as unsaved changes (and ends the asking), No deletes it.
    void OfferLeftCopies();
    // From the signal thread: the newest text is written before the program ends.
    void OnTerminationSignal();
    // On the UI thread once its loop is over: a signal from then on writes
    // what was handed over without waiting for the UI thread, and one that
    // waits already is answered now.
    void StopAnsweringSignals();
    // Waits until the copy handed to the worker is on the disk.
    void Flush();
    // A journal is rewritten whole once its records pass twice its base's
    // size and this many bytes (64 MB unless set).
    static void SetJournalLimit(std::uint64_t bytes);

    // The folder of the copies (host path) and the file for the document now.
    static std::string Folder();
    std::string CopyPath() const;

    // A whole copy's bytes (the form earlier versions wrote, still read),
    // and reading a copy back (false for a damaged file).
    static std::string Encode(const RecoveryCopy& copy);
    // The copy of a buffer's text, owned by this process (what the UI thread takes).
    static std::string Encode(const CTextBuffer& buffer, std::u16string_view path);
    static bool Decode(const std::string& bytes, RecoveryCopy& copy);
    // The path, owner and line-end mode alone (lines stay empty).
    static bool DecodeHeader(const std::string& bytes, RecoveryCopy& copy);
    static bool ReadCopy(const std::string& hostPath, RecoveryCopy& copy, bool headerOnly = false);
    enum class CopyRead { Read, Unusable, TooLarge };
    // The same, telling a copy too large for the memory from a damaged one.
    static CopyRead ReadCopyChecked(const std::string& hostPath, RecoveryCopy& copy,
                                    bool headerOnly);

  private:
    // How a journal starts: from nothing, from the file the text was loaded
    // from, or from a whole copy the UI thread took.
    struct Start {
        enum class Kind { Empty, File, Whole } kind = Kind::Empty;
        int lineEndMode = 0;
        std::u16string source;
        platform::FileStamp stamp;
        std::uint32_t codePage = 0;
        std::string whole;
    };
    struct Job {
        enum class Kind { Append, Park, Drop } kind = Kind::Append;
        std::uint64_t generation = 0;
        std::optional<Start> start;  // with the first Append of a generation
        std::string records;
        std::string copyPath;
        std::u16string path;
        int lineEndMode = 0;
    };
    // The worker's own view of what is on the disk for the newest generation.
    struct OnDisk {
        std::uint64_t generation = 0;
        bool live = false;    // the journal exists
        bool parked = false;  // under its set-aside name
        bool broken = false;  // its base could not be made: the UI thread starts anew
        std::string journal, held;
        std::optional<Start> start;     // kept until the journal exists
        std::string unwritten;          // records a failed write left over
        std::uint64_t baseBytes = 0;    // the text it starts from
        std::uint64_t recordBytes = 0;  // the records after it
    };
    void StartGeneration(std::optional<Start> start);
    void Push(Job job);
    void Snapshot();
    void WorkerLoop();
    bool WorkAppend(Job& job, OnDisk& disk, bool folderReady);
    void WorkPark(OnDisk& disk);
    static void RemoveFiles(OnDisk& disk);
    // Rewrites the journal with the text it gives as its base, once its
    // records have outgrown that base: recovery then replays little.
    void Compact(OnDisk& disk);
    // Removes set-aside journals and bases whose program has ended.
    static void SweepLeftovers(const std::string& folder, const std::vector<std::string>& all);
    bool Restore(const RecoveryCopy& copy);
    void AnswerUi(const std::shared_ptr<std::promise<void>>& request);
    // Says once, in the window, that copies cannot be written.
    void TellIfUnwritable();

    CSampleDoc* Document;
    std::uint64_t Changes = 0;        // text changes seen (UI thread)
    std::uint64_t CopiedChanges = 0;  // the changes the last copy holds
    std::string WrittenPath;          // the file the last copy went to
    std::string Tag;                  // this program's part of its copies' names
    recovery::EditLog Log;            // the edits not yet handed over
    std::uint64_t Generation = 1;     // a new one for each new content of the buffer
    std::optional<Start> NextStart;   // how this generation's journal starts, until sent
    bool Sent = false;                // the worker has this generation's journal
    bool Parked = false;              // ... set aside, with no unsaved changes

    std::mutex Mutex;
    std::condition_variable Signal;
    std::deque<Job> Jobs;
    std::uint64_t WholeNeeded = 0;  // the generation whose base could not be made
    bool Busy = false;
    bool Stop = false;
    bool WriteFailed = false;     // the worker could not write a copy
    bool ToldUnwritable = false;  // the user has been told (UI thread reads it under Mutex)
    bool UiAnswers = true;        // the UI thread still runs its loop
    std::shared_ptr<std::promise<void>> UiRequest;  // a signal's request it has not answered
    std::thread Worker;
    platform::LockFile Lock;  // "<pid>.lock": held while this program runs
};
