// Thrown when the user asks to leave before the program has anything to save: Ctrl+C at a
// question or on the terminal-too-small notice. The program ends at once with status 130,
// as a shell reports a job ended by an interrupt.
#pragma once

namespace rhythmate {

struct UserInterrupt {};

// Ctrl+C as the keyboard delivers it.
inline constexpr char kInterruptKey = 3;
// The exit status after UserInterrupt.
inline constexpr int kExitInterrupted = 130;

}  // namespace rhythmate
