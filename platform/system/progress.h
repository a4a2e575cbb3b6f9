#pragma once
// How long work on the program's thread (a load, a save, a Replace All, a
// project import) says how far it is. The user interface installs the sink
// that shows it (the status line); without one nothing is shown.

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

// `percent` 0..100 while the work goes on, -1 once it has ended.
using ProgressSink = std::function<void(std::u16string_view what, int percent)>;

// `intervalMs`: the least time between two showings of the same work (its
// start and its end are always shown).
void SetProgressSink(ProgressSink sink, int intervalMs = 250);
const ProgressSink& ProgressSinkInUse();

// One piece of long work, from its construction to its end. Work of fewer
// than `shownFrom` units is not shown at all; what is shown starts at 0 %.
// Advance is cheap enough to call for every line: below the next percent
// it only compares.
class Progress {
  public:
    Progress(std::u16string_view what, std::uint64_t total, std::uint64_t shownFrom);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Advance(std::uint64_t done) {
        if (done >= next_)
            Show(done);
    }

  private:
    void Show(std::uint64_t done);
    std::uint64_t UnitsFor(int percent) const;

    std::u16string_view what_;
    std::uint64_t total_;
    std::uint64_t next_;  // the units at which the next percent is reached
    int percent_ = 0;
    bool shown_ = false;
    std::int64_t shownAt_ = 0;  // milliseconds of the steady clock
};

}  // namespace platform
