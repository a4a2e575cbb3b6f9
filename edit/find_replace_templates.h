#pragma once
// The Find and Replace dialog templates and their control numbers.

// Dialog templates and the not-found text.
inline constexpr int IDD_FIND = 8601;
inline constexpr int IDD_REPLACE = 8602;
inline constexpr int IDS_TEXT_NOT_FOUND = 8606;
inline constexpr char16_t kTextNotFound[] = u"Text not found.";

// Controls.
inline constexpr int IDC_FIND_NEXT = 1;  // the Find dialog's Find Next is its OK
inline constexpr int IDC_FIND_CANCEL = 2;
inline constexpr int IDC_REPLACE_CLOSE = 2;  // Close is the Replace box's Escape
inline constexpr int IDC_WHOLE_WORD = 8603;
inline constexpr int IDC_MATCH_CASE = 8604;
inline constexpr int IDC_FIND_WHAT = 8605;
inline constexpr int IDC_REPLACE = 8607;
inline constexpr int IDC_REPLACE_ALL = 8608;
inline constexpr int IDC_REPLACE_WITH = 8609;
inline constexpr int IDC_REPLACE_FIND_NEXT = 8610;
inline constexpr int IDC_DIRECTION_UP = 8611;
inline constexpr int IDC_DIRECTION_DOWN = 8612;
inline constexpr int IDC_REGEX = 8613;
// Drop-down lists of the last ten texts beside the two fields.
inline constexpr int IDC_FIND_HISTORY = 8614;
inline constexpr int IDC_REPLACE_HISTORY = 8615;

// Registers templates 8601 and 8602 with the dialog machinery; idempotent.
void RegisterFindReplaceTemplates();
