// The keys that name the messages of the message line. A key that begins with "Error" is an
// error (shown again only restarts its time); one that begins with "Standard" shows a line of
// the standard rotation instead of a text.
#pragma once

#include <string>

namespace rhythmate {

inline constexpr const char* kErrorPrefix = "Error";
inline constexpr const char* kStandardPrefix = "Standard";

inline constexpr const char* kErrorKey = "ErrorKey";
inline constexpr const char* kErrorPageKey = "ErrorPageKey";
inline constexpr const char* kErrorGarbage = "ErrorGC";
inline constexpr const char* kErrorSlow = "ErrorSlow";
inline constexpr const char* kErrorSlowPage = "ErrorSlowPage";
inline constexpr const char* kErrorAdjust = "ErrorAdjust";
inline constexpr const char* kErrorTiming = "ErrorTiming";
inline constexpr const char* kErrorTilt = "ErrorTilt";
inline constexpr const char* kErrorReleaseKey = "ErrorReleaseKey";
inline constexpr const char* kErrorRhythmCut = "ErrorRhythmCut";

inline constexpr const char* kStandardBars = "StandardBars";
inline constexpr const char* kStandardInfo = "StandardInfo";
inline constexpr const char* kStandardCopyright = "StandardCopyright";
inline constexpr const char* kStandardTempo = "StandardTempo";
inline constexpr const char* kStandardPage = "StandardPage";
inline constexpr const char* kStandardHelp = "StandardHelp";

// Shown while the rhythm entry owns the message line row.
inline constexpr const char* kInputKey = "Input";

// The tempo line's key names the tempo and its direction, so a line still showing an old
// name is told from the current one; built by the rotation and by a tempo change alike.
std::string tempoMessageKey(int tempoNameIndex, int autoChange);
// The page name's key: one per page, so switching pages always shows the new name.
std::string pageMessageKey(int page);

}  // namespace rhythmate
