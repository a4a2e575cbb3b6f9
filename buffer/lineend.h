#pragma once
// Line-end modes: the bytes written between lines, detected on load.

inline constexpr int LINEEND_DETECT = -1;  // argument only: detect on load, keep on save
inline constexpr int LINEEND_CRLF = 0;     // 0x0D 0x0A
inline constexpr int LINEEND_LFCR = 1;     // 0x0A 0x0D, in this order
inline constexpr int LINEEND_LF = 2;       // 0x0A
