#pragma once
// The search text, replacement and options that Find and Replace share
// between runs, kept in the settings section the Replace dialog has always
// used.

#include <string>

struct SearchSettings {
    bool MatchCase = false;
    bool WholeWord = false;
    bool Regex = false;  // kept in a section of our own, beside the Part's four
    std::u16string FindWhat;
    std::u16string ReplaceWith;

    // From the running application's settings; the defaults without one.
    static SearchSettings Load();
    // Back to the settings, when an application runs.
    void Save() const;
};
