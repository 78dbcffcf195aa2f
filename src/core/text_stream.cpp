/*
 * Holds the fixed texts as one sequence of CP437 strings, read front to back by next(). The
 * constructor joins the tables in a set order and builds the rows that carry the maker's line; the
 * items have no labels, so readers must take them in that same order and number. rewind() jumps to
 * the start, the metronome picture or the Main page text. A stream has one read position, so a
 * read by one user moves it for the next.
 */
#include "core/text_stream.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/cp437.h"
#include "platform/program_error.h"

namespace rhythmate {
namespace {

using Lines = std::initializer_list<std::string_view>;

// The blank at the end is part of the width: six characters before it and these 20 put the date at
// column 27 of the Help page and picture rows, where it is stamped.
constexpr std::string_view kMakerLine = "RHYTHMATE team 2026 ";  // 20 characters

// clang-format off
const Lines kPageNames = {"Main page",  "Help page",   "Rhythm page", "'DOS' page",
                          "Info page",  "Left page",   "Middle page", "Right page",
                          "Blink page", "Metronome page", "Play page"};

// Sixteen names; adding or dropping one shifts all that follow in the stream.
const Lines kTempoNames = {"Larghissimo", "Largo",   "Larghetto", "Grave",     "Lento",
                           "Adagio",      "Adagietto", "Andante", "Andantino", "Moderato",
                           "Allegretto",  "Allegro", "Vivace",    "Veloce",    "Presto",
                           "Prestissimo"};
// clang-format on

const Lines kSpinnerChars = {"|", "/", "─", R"(\)", "≡", "=", "-", "="};

// Per run state: name, name style, caption, caption style, two SPACE hints, hint style.
const Lines kRunStateTable = {
    "Pause",  "2", "        ", "6", "SPACE: reset", "     & start", "3",  //
    "Run",    "4", "        ", "6", "SPACE: pause", " └─2x: reset", "1",  //
    "Finish", "3", "this bar", "3", "SPACE: reset", " └─2x:cancel", "3",  //
    "Reset",  "5", "next bar", "5", "SPACE:cancel", " immediately", "5",  //
    "Cancel", "2", "        ", "6", "SPACE: reset", "     & start", "3",
};

// Silent, plain and accented click, in the order of clickLevel's 1 to 3. In PLAY notation P is a
// rest and C a note, so the first has four rests, the second one note and three rests, the third
// four notes an octave higher; all three last four sixty-fourths, one sixteenth.
const Lines kClickTexts = {"O0P64P64P64P64", "O0C64P64P64P64", "O1C64C64C64C64"};

// 24 items, one for each row, since paintPageText takes 24 from the stream; an extra row would
// push the last one into whatever is read next.
const Lines kHelpPage = {
    "HELP  ═─ RHYTHMATE version V.vv ─═  HELP",
    "",  // row 2: built with the maker's line
    "══PAGES═════════════════════════════════",
    R"(F8: Blinking screen page  \ with CGA)",
    "F2: moving Rhythm page    ─ compatible",
    "F3: 'DOS' page, sound off / screen only;",
    R"(F4: Info page on author   \ with CGA and)",
    "F9: Metronome pages       / 40x25 screen",
    "F10: Main page (from any other page)",
    "═══TOGGLES═══════════╦═════ACTIONS══════",
    "SPACE: start/finish/ ║ ESC Q: quit",
    "       /reset/cancel ║",
    "S: sound on/off      ║ R)hythm change",
    "+|-:statistics on/off╚══════════════════",
    "A: accent 1st and negative beats on/off",
    "",
    "T: tap tempo (2+ taps, under 2 s apart)",
    "<|>: auto-decr./incr. tempo;   >|<: stop",
    "=|0..9|B: (re)set/add de/incr. /bar/beat",
    "",
    "Numeric keypad/cursor keys: tempo change",
    "Home│ Up │PgUp: x2│ +10│x1½  ) crotchets",
    "Left│ '5'│Rght: -1│=120│+1   ) per",
    "End │Down│PgDn: /2│ -10│/1½  ) minute",
};

// Rod segments of the Left page (set 1) and the Right page (set 2), rod rows 1 to 12.
// clang-format off
const Lines kRodPieces = {
    R"( \\ )", R"( \\ )", R"( \\ )", R"( \\ )", R"( \\ )", R"( \\/)",
    R"(/\\ )", R"( \\ )", R"( \\ )", R"( \\ )", R"( \\ )", R"(_\\5)",
    " // ",    " // ",    " //─",    " //e",    " //H",    R"(\//│)",
    R"( //\)", " // ",    " // ",    "0// ",    " // ",    "_//_",
};
// clang-format on

const Lines kMetronomePicture = {
    R"(F1 : Help│         /\        │Key: Tempo)",
    R"(F9 : Back│        /  \       │PgUp:/1.19)",
    R"(F10: Main│       /____\      │PgDn:x1.19)",
    R"(─────────┘      //-32-\\     └──────────)",
    R"(               // -||- \\)",
    R"(              //  -||-45\\)",
    R"(             //   -||-   \\    ┌────────)",
    R"(            //  64-||-    \\   │TempoKey)",
    R"(           //     -||-     \\  │Home:/2)",
    R"(          //      -||-90    \\ │  Up:-10)",
    R"(         //       -||-       \\│  Dn:+10)",
    R"(        //     128-||-        \\End :*2)",
    R"(       //         -||-         \\───────)",
    R"(      //          -||-180       \\)",
    R"(     //           -||-           \\)",
    R"(    //_________255-||-____________\\)",
    R"(   /--------------------------------\)",
    R"(  / ▐▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▌ \)",
    R"( /  ▐ ═─ RHYTHMATE version V.vv ─═ ▌  \)",
    "",  // row 20: built with the maker's line
    R"( │  ▐▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▌  │)",
    R"( ╘════════════════════════════════════╛)",
    "    SPACE: START/FINISH/RESET/CANCEL   ",
    "    Tempo: 120 crotchets per minute.",
};

// The Info page: a heading, two columns of 19 characters each side of the bar in
// column 20, a double rule, three more rows of two columns, and a closing line.
constexpr std::string_view kInfoHeading = "  RHYTHMATE: a metronome you can trust";
// Seventeen rows here, with the heading, two rules, three lower rows and the closing line, make
// the 24 items of a page. A left text may have 19 characters at most, or infoRow cuts it.
const std::array<std::pair<std::string_view, std::string_view>, 17> kInfoUpper = {{
    {" What it does", " How it keeps time"},
    {"", ""},
    {" Plays one bar of", " Every beat goes to"},
    {" beats again and", " the note queue one"},
    {" again, as typed in", " beat ahead; the"},
    {" sixteenths, at a", " sound card plays"},
    {" tempo of 32 to 255", " it sample-exact,"},
    {" crotchets/minute.", " whatever else the"},
    {"", " computer is doing."},
    {" Shows every beat:", ""},
    {" lit up, swinging", " The clock measures"},
    {" on a pendulum, or", " each bar, so the"},
    {" as a blink of the", " actual tempo and"},
    {" whole screen for", " a correction are"},
    {" those who cannot", " always at hand."},
    {" hear it.", ""},
    {"", ""},
}};
const std::array<std::pair<std::string_view, std::string_view>, 3> kInfoLower = {{
    {" Made by", " Runs in any"},
    {" the RHYTHMATE team", " terminal of 40x25"},
    {" in 2026.", " or larger."},
}};
constexpr std::string_view kInfoClosing = "  F10: back to the Main page";

// The statistics labels begin at column 23 (12 + 1 + 8 + 1 characters stand before them) and end
// by 31, so values fit at column 32; kStatsLabelColumn and kStatsValueColumn must change with this
// layout.
const Lines kMainPage = {
    "      ═─ RHYTHMATE version      ─═",
    "",  // row 2: built with the maker's line
    "══PAGES═════════════════════════════════",
    R"(F1: Help  F8: Blink page  \ with CGA    )",
    "F2: moving Rhythm page    ─ compatible  ",
    "F3: 'DOS' page, sound off / screen only;",
    R"(F4: Info page on author   \ with CGA and)",
    "F9: Metronome pages       / 40x25 screen",
    "F10:this Main page (from any other page)",
    "═══TOGGLES══╦═STATUS═╦═════ACTIONS══════",
    "SPACE: start╫─       ║ ESC Q: quit",
    "      rhythm║        ║",
    "S)ound:  +/-╫──      ║ R)hythm change",
    "+|-: stat's─╫──   ───╬════STATISTICS════",
    "A)ccent: +/-╫──      ║TimeSign:",
    "            ║        ║",
    "            ║        ║",
    "<|>:de/incr.╫Constant╫Tempo   :      c/m",
    "=|0..9|B:set╫        ║",
    "            ║        ║",
    "KEYPAD:TEMPO╫──120───╫",
    " x2│ +10│x1½║        ║",
    " -1│=120│+1 ║        ║",
    " /2│ -10│/1½║PENDULUM║",
};

// Width is counted in bytes of UTF-8, which equals columns for plain ASCII text only; longer text
// is cut to the width.
std::string padded(std::string_view text, std::size_t width) {
  std::string line(text);
  line.resize(width, ' ');
  return line;
}

// The bar is added after the padding, since it takes three bytes in UTF-8 but one column.
std::string infoRow(std::string_view left, std::string_view right) {
  return padded(left, 19) + "│" + std::string(right);
}

// Appends whole strings because a line-drawing character is several bytes, which the fill of a
// std::string cannot repeat.
std::string repeated(std::string_view piece, int count) {
  std::string line;
  for (int i = 0; i < count; ++i) line += piece;
  return line;
}

}  // namespace

TextStream::TextStream() {
  auto add = [this](Lines lines) {
    for (std::string_view line : lines) items_.push_back(cp437(line));
  };
  add(kPageNames);
  add(kTempoNames);
  add(kSpinnerChars);
  add(kRunStateTable);
  add(kClickTexts);

  // The tables before it hold 11 + 16 + 8 + 35 + 3 items, so help is 73 and the Help page's row 2
  // is item 74, counted from 0.
  std::size_t help = items_.size();
  add(kHelpPage);
  items_[help + 1] = cp437("PAGE  " + std::string(kMakerLine) + "dd/mm-yy  PAGE");

  add(kRodPieces);

  // Taken before the picture is added, so the mark is its first item: 73 + 24 + 24 = 121, and row
  // 20 is item 140.
  pictureMark_ = items_.size();
  add(kMetronomePicture);
  items_[pictureMark_ + 19] = cp437(" │  ▐ " + std::string(kMakerLine) + "dd/mm-yy ▌  │");

  items_.push_back(cp437(kInfoHeading));
  items_.push_back(cp437(repeated("─", 19) + "┬" + repeated("─", 20)));
  for (auto [left, right] : kInfoUpper) items_.push_back(cp437(infoRow(left, right)));
  items_.push_back(cp437(repeated("═", 19) + "│" + repeated("═", 20)));
  for (auto [left, right] : kInfoLower) items_.push_back(cp437(infoRow(left, right)));
  items_.push_back(cp437(kInfoClosing));

  // The 24 items of the Info page follow the picture's 24, so this mark is 121 + 48 = 169.
  mainTextMark_ = items_.size();
  add(kMainPage);
  // Takes 19 characters, dropping the final blank; no date follows in this row.
  items_[mainTextMark_ + 1] = cp437("      " + std::string(kMakerLine.substr(0, 19)));
}

std::string TextStream::next() {
  // Checked before reading, so position_ stays at the end and a further call throws again until
  // rewind().
  if (position_ >= items_.size()) {
    throw ProgramError(ErrorNumber::Internal, Place::FixedPages, "read past the text stream");
  }
  return items_[position_++];
}

void TextStream::rewind(TextMark mark) {
  // clang-format off
  switch (mark) {
    case TextMark::Start: position_ = 0; break;
    case TextMark::Picture: position_ = pictureMark_; break;
    case TextMark::MainText: position_ = mainTextMark_; break;
  }
  // clang-format on
}

std::string makerLine() {
  return std::string(kMakerLine);
}

}  // namespace rhythmate
