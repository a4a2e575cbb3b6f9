/*
 * Copies the search options between a plain struct and the application's profile. Load and Save
 * have to agree on the section and name of each value, or a setting is written where it is never
 * read. A loaded struct is a copy: changes to it reach the profile only through Save.
 */
#include "edit/search_settings.h"

#include "platform/framework/win_app.h"

namespace {

constexpr char16_t kReplaceSection[] = u"Editor\\Replace";
// What the device never had: the regular-expression choice and the history.
constexpr char16_t kSearchSection[] = u"Editor\\Search";

}  // namespace

SearchSettings SearchSettings::Load() {
    SearchSettings s;
    if (platform::CWinApp* app = platform::CWinApp::Current()) {
        // A missing value reads as 0 and so as false; any number but 0 counts as true.
        s.MatchCase = app->ReadProfileNumber(kReplaceSection, u"MatchCase", 0) != 0;
        s.WholeWord = app->ReadProfileNumber(kReplaceSection, u"WholeWord", 0) != 0;
        s.FindWhat = app->ReadProfileString(kReplaceSection, u"FindWhat", u"");
        s.ReplaceWith = app->ReadProfileString(kReplaceSection, u"ReplaceWith", u"");
        s.Regex = app->ReadProfileNumber(kSearchSection, u"Regex", 0) != 0;
    }
    return s;
}

void SearchSettings::Save() const {
    platform::CWinApp* app = platform::CWinApp::Current();
    if (app == nullptr)
        return;
    // Remembered for the next search only: a search is never refused for it.
    (void)app->WriteProfileNumber(kReplaceSection, u"MatchCase", MatchCase ? 1 : 0);
    (void)app->WriteProfileNumber(kReplaceSection, u"WholeWord", WholeWord ? 1 : 0);
    (void)app->WriteProfileString(kReplaceSection, u"FindWhat", FindWhat);
    (void)app->WriteProfileString(kReplaceSection, u"ReplaceWith", ReplaceWith);
    (void)app->WriteProfileNumber(kSearchSection, u"Regex", Regex ? 1 : 0);
}
