// The control characters the PC keyboard types for the keys the commands use.
#pragma once

namespace rhythmate {

inline constexpr char kCtrlC = 3;
inline constexpr char kCtrlP = 16;
inline constexpr char kCtrlU = 21;
inline constexpr char kEscape = 27;

}  // namespace rhythmate
