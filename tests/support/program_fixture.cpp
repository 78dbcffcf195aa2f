/*
 * Starts the program on a simulated host and reads its text screen back. The readers take columns
 * relative to the program's column offset, through cellAt; rowText alone reads the whole physical
 * row from column 1.
 */
#include "support/program_fixture.h"

#include "frame/startup.h"
#include "platform/cp437.h"

namespace rhythmate::testing {

ProgramFixture::ProgramFixture(AdapterKind kind, std::optional<char> videoKey, LocalTime start)
    : sim(48000, start), pc(sim.ports(), kind), ctx(pc) {
  if (videoKey) runStartUp(*videoKey);
}

void ProgramFixture::runStartUp(char videoKey) {
  std::string key(1, videoKey);
  // Scripted before startUp is called, since the caller gets no control back until it returns.
  sim.scriptText(sim.now(), key);
  startUp(ctx);
}

std::string ProgramFixture::rowText(int page, int row) const {
  std::string codes;
  for (int column = 1; column <= pc.text().columns(); ++column) {
    codes.push_back(static_cast<char>(pc.text().cell(page, row, column).code));
  }
  return utf8OfCp437(codes);
}

std::string ProgramFixture::textAt(int page, int row, int column, int length) const {
  std::string codes;
  for (int i = 0; i < length; ++i)
    codes.push_back(static_cast<char>(cellAt(page, row, column + i).code));
  return utf8OfCp437(codes);
}

const Cell& ProgramFixture::cellAt(int page, int row, int column) const {
  // With a column offset of 20, column 23 reads physical column 43.
  return pc.text().cell(page, row, column + ctx.frame.columnOffset);
}

int ProgramFixture::foregroundAt(int page, int row, int column) const {
  return cellAt(page, row, column).attribute & 0x0F;
}

int ProgramFixture::backgroundAt(int page, int row, int column) const {
  // Attribute 0x97 shifts to 9 and masks to 1; the bit dropped is the one blinkAt tests.
  return (cellAt(page, row, column).attribute >> 4) & 0x07;
}

bool ProgramFixture::blinkAt(int page, int row, int column) const {
  return (cellAt(page, row, column).attribute & 0x80) != 0;
}

// Blink is left out of the match and sets the sign; equal presets give the lowest number, and 0
// means none fits.
int ProgramFixture::presetAt(int page, int row, int column) const {
  int foreground = foregroundAt(page, row, column);
  int background = backgroundAt(page, row, column);
  for (int n = 1; n <= 6; ++n) {
    const ColourPreset& preset = ctx.frame.presets[n];
    if (preset.foreground == foreground && preset.background == background) {
      return blinkAt(page, row, column) ? -n : n;
    }
  }
  return 0;
}

}  // namespace rhythmate::testing
