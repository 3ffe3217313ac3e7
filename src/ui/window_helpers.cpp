#include "ui/window_helpers.h"

#include "ui/globals.h"
#include "ui/mouse_layer.h"

namespace skelmar {

namespace {
// Floor division for the button column (a window narrower than the button
// gives a negative value, which the screen clips).
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

OkButtonPlace OkButtonAt(int rows, int cols, int options) {
  OkButtonPlace p;
  p.row = rows - (options & 2) - 1;
  // (cols - (options & 1)) / 2 - 3, to the nearest whole number, halves up:
  // with twice the value v2, that is floor((v2 + 1) / 2).
  const int twice = cols - (options & 1) - 6;
  p.col = FloorDiv(twice + 1, 2);
  return p;
}

screen::Window OPENSCREEN(const screen::ScreenDef& def, int options, HitMap& hitMap) {
  ClearFormState();
  ColourScheme.at(kSchemeShadowHue) = MouseLayerState.shadowHue;
  screen::HideCursor();
  screen::Window window(def);
  const screen::Rect at = window.rect();
  if (options & open_options::kOkButton) {
    const OkButtonPlace ok = OkButtonAt(at.rows, at.cols, options);
    hitMap = HitMap{HitRegion{static_cast<std::uint8_t>(ok.row), static_cast<std::uint8_t>(ok.col),
                              static_cast<std::uint8_t>(regions::kButton), 0, 1, 8}};
    screen::Show(ok.row, ok.col, "   Ok   ");
  }
  SHADOW(hitMap, options, at.row, at.col, at.rows, at.cols);
  return window;
}

void ADJUSTWINDOW(const screen::ScreenDef& def) {
  screen::HideCursor();
  const int screenRows = MouseLayerState.screenRows;
  const int screenCols = MouseLayerState.screenCols;
  const int rows = def.rows == 0 ? screenRows : def.rows;
  const int cols = def.rows == 0 ? screenCols : def.cols;
  if (MenuRow + rows >= screenRows) MenuRow = static_cast<std::int16_t>(screenRows + 1 - rows);
  if (MenuCol + cols >= screenCols) MenuCol = static_cast<std::int16_t>(screenCols + 1 - cols);
}

}  // namespace skelmar
