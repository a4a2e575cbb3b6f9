#pragma once
// The application's resources: menu 100, toolbar 100, accelerator table 100
// and the About box 104, with the command numbers they use.

#include <cstdint>

#include "platform/ui/accelerator_table.h"

inline constexpr int IDR_MAINFRAME = 100;  // menu, toolbar, accelerators, icon, template
inline constexpr int IDB_TOOLBAR = 100;
inline constexpr int IDI_PROGRAM = 100;
inline constexpr int IDD_ABOUTBOX = 104;
inline constexpr int IDC_ABOUT_HELP = 1001;
inline constexpr int IDC_ABOUT_WEBSITE = 1002;

inline constexpr std::uint32_t ID_FILE_NEW_SOURCE = 32785;
inline constexpr std::uint32_t ID_FILE_NEW_PROJECT = 32786;
inline constexpr std::uint32_t ID_FILE_SAVE = 57603;
inline constexpr std::uint32_t ID_FILE_SAVE_AS = 57604;
inline constexpr std::uint32_t ID_SHOW_PROJECT = 32778;
inline constexpr std::uint32_t ID_FILE_OUTLINE = 32771;
inline constexpr std::uint32_t ID_OPTIONS = 32772;
inline constexpr std::uint32_t ID_APP_ABOUT = 57670;
inline constexpr std::uint32_t ID_FIND_NEXT = 32779;
inline constexpr std::uint32_t ID_JUMP_TO_LINE = 32775;
inline constexpr std::uint32_t ID_NEXT_PANE = 57680;
inline constexpr std::uint32_t ID_PREV_PANE = 57681;
// The desktop's font-size keys: one point larger, smaller, the default.
inline constexpr std::uint32_t ID_FONT_LARGER = 32790;
inline constexpr std::uint32_t ID_FONT_SMALLER = 32791;
inline constexpr std::uint32_t ID_FONT_DEFAULT = 32792;
// Several windows, one copy of the program each: a new empty window, the
// next and the previous one, and the File menu's list of them.
inline constexpr std::uint32_t ID_FILE_NEW_WINDOW = 32793;
inline constexpr std::uint32_t ID_WINDOW_NEXT = 32794;
inline constexpr std::uint32_t ID_WINDOW_PREVIOUS = 32795;
inline constexpr std::uint32_t ID_MATCHING_BRACKET = 32796;
inline constexpr std::uint32_t ID_WINDOW_FIRST = 37300;
inline constexpr std::uint32_t ID_WINDOW_LAST = 37331;

// Registers the menu, toolbar and About box templates (and the compiled-in
// bitmaps) with the platform; idempotent.
void RegisterAppResources();

// Accelerator table 100, the frame's.
platform::AcceleratorTable MainFrameAccelerators();
// The keys a desktop editor has beyond both tables, tried after them: Ctrl+Q
// Exit, Ctrl+Shift+Z Redo, Ctrl+Plus / Ctrl+Minus / Ctrl+0 font size.
platform::AcceleratorTable DesktopAccelerators();
