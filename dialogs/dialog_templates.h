#pragma once
// The template numbers and control numbers of the file browser, outline,
// jump-to-line and Options dialogs.

inline constexpr int IDD_FILE_BROWSER = 141;
inline constexpr int IDB_FILE_LIST_IMAGES = 142;  // 0 folder, 1 document; blue transparent
inline constexpr int IDD_OUTLINE = 105;
inline constexpr int IDD_JUMP_TO_LINE = 110;
inline constexpr int IDD_OPTIONS = 134;

// File browser.
inline constexpr int IDC_BROWSER_LIST = 1000;
inline constexpr int IDC_BROWSER_UP = 1001;
inline constexpr int IDC_BROWSER_NAME = 1006;
inline constexpr int IDC_BROWSER_NAME_LABEL = 1012;
inline constexpr int IDC_BROWSER_TYPE = 1015;
inline constexpr int IDC_BROWSER_FOLDER = 1020;  // where the listing is, as a label
inline constexpr int IDC_BROWSER_NEW_FOLDER = 1021;
inline constexpr int IDC_BROWSER_PROGRESS = 1022;  // what a long listing or sort has done

// Outline.
inline constexpr int IDC_OUTLINE_LIST = 1000;

// Jump to line and Options.
inline constexpr int IDC_NUMBER = 1006;
inline constexpr int IDC_SPIN = 1010;
inline constexpr int IDC_CURRENT_LINE = 1015;
// Options' switches beside the font size.
inline constexpr int IDC_LINE_NUMBERS = 1030;
inline constexpr int IDC_HIGHLIGHT_LINE = 1031;
inline constexpr int IDC_AUTO_INDENT = 1032;
inline constexpr int IDC_MATCH_BRACKETS = 1033;

// Registers templates 105, 110, 134 and 141; idempotent.
void RegisterDialogTemplates();
