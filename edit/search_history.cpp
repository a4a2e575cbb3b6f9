/*
 * Keeps two lists of recent texts in the application's profile and offers them in drop-down lists.
 * Add reads the stored list through Load, puts the new text in front and writes the slots back;
 * Fill shows the list and Chosen copies a picked entry into the text field. Nothing is held
 * between calls, so each works from what the profile holds then.
 */
#include "edit/search_history.h"

#include <algorithm>

#include "platform/framework/win_app.h"
#include "platform/system/codepage.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/dialog.h"
#include "platform/ui/controls/edit.h"

namespace {

constexpr char16_t kSearchSection[] = u"Editor\\Search";

// Slots count from 1: Find and 3 give "Find3".
std::u16string EntryName(HistoryKind kind, int n) {
    return (kind == HistoryKind::Find ? u"Find" : u"Replace") +
           platform::FromUtf8(std::to_string(n));
}

}  // namespace

std::vector<std::u16string> SearchHistory::Load(HistoryKind kind) {
    std::vector<std::u16string> texts;
    platform::CWinApp* app = platform::CWinApp::Current();
    if (app == nullptr)
        return texts;
    for (int n = 1; n <= kSize; ++n) {
        std::u16string text = app->ReadProfileString(kSearchSection, EntryName(kind, n), u"");
        // A hand-edited store may hold gaps or repeats: neither is shown.
        if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end())
            texts.push_back(std::move(text));
    }
    return texts;
}

void SearchHistory::Add(HistoryKind kind, std::u16string_view text) {
    platform::CWinApp* app = platform::CWinApp::Current();
    if (app == nullptr || text.empty())
        return;
    std::vector<std::u16string> texts = Load(kind);
    // Taking out the equal entry first moves a reused text up instead of listing it twice: adding
    // b to a, b, c gives b, a, c.
    texts.erase(std::remove(texts.begin(), texts.end(), text), texts.end());
    texts.insert(texts.begin(), std::u16string(text));
    if (texts.size() > static_cast<std::size_t>(kSize))
        texts.resize(static_cast<std::size_t>(kSize));
    // Every slot is written, those past the end as empty, so a shorter list leaves no old text
    // behind.
    for (int n = 1; n <= kSize; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        // A history that cannot be stored still serves this run.
        (void)app->WriteProfileString(kSearchSection, EntryName(kind, n),
                                      i < texts.size() ? texts[i] : std::u16string());
    }
}

void SearchHistory::Fill(platform::Dialog& dialog, int comboId, int fieldId, HistoryKind kind) {
    auto* combo = dynamic_cast<platform::ComboBox*>(dialog.Item(comboId));
    platform::Window* field = dialog.Item(fieldId);
    if (combo == nullptr)
        return;
    combo->ResetContent();
    for (const std::u16string& text : Load(kind))
        combo->AddString(text);
    // From the field's left edge to the list's right edge: 100 and 320 give 220.
    if (field != nullptr)
        combo->SetDroppedWidth(combo->WindowRect().right - field->WindowRect().left);
}

bool SearchHistory::Chosen(platform::Dialog& dialog, platform::Window* child, int comboId,
                           int fieldId) {
    auto* combo = dynamic_cast<platform::ComboBox*>(child);
    // With an entry selected, any notification from this list counts as a choice.
    if (combo == nullptr || combo->ControlId() != comboId || combo->GetCurSel() < 0)
        return false;
    dialog.SetItemText(fieldId, combo->GetLBText(combo->GetCurSel()));
    if (auto* field = dynamic_cast<platform::Edit*>(dialog.Item(fieldId))) {
        field->SetFocus();
        field->SelectAll();
    }
    return true;
}
