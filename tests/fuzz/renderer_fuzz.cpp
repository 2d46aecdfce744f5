// The ANSI renderer on arbitrary screens: any byte in any cell, any colour
// and blink, any cursor place, screens that change a little or wholly, and
// the terminal given away (a child program) now and then.
//
// Properties (the strict BBS terminal of tests/support): only the sequences
// a BBS terminal can be relied on for, no control byte but CR and LF, no IAC
// on the wire, never a write into the last cell or past column 80 without a
// new position, and the terminal shows each screen exactly, cursor included.
// Rendering a screen again sends nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "fuzz_support.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/screen.h"

using namespace dialdex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const platform::Charset charset = in.ConsumeBool() ? platform::Charset::kUtf8 : platform::Charset::kCp437;
  fuzz::RenderSink sink(charset);
  platform::ScreenState state;
  int presents = 0;  // a few screens per input keep each run short
  while (in.remaining_bytes() > 0 && presents < 16) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
      case 0: {
        // A run of cells in one row.
        int row = in.ConsumeIntegralInRange(1, 25);
        int column = in.ConsumeIntegralInRange(1, 80);
        std::uint8_t attr = in.ConsumeIntegral<std::uint8_t>();
        for (int n = in.ConsumeIntegralInRange(1, 80); n > 0 && column <= 80; --n, ++column)
          state.grid.At(column, row) = platform::Cell{in.ConsumeIntegral<std::uint8_t>(), attr};
        break;
      }
      case 1: {
        // A block of blanks of one colour (what ClrScr and ClrEol leave).
        std::uint8_t attr = in.ConsumeIntegral<std::uint8_t>();
        std::uint8_t blank = in.ConsumeBool() ? 0 : ' ';
        int top = in.ConsumeIntegralInRange(1, 25), bottom = in.ConsumeIntegralInRange(top, 25);
        int left = in.ConsumeIntegralInRange(1, 80), right = in.ConsumeIntegralInRange(left, 80);
        for (int r = top; r <= bottom; ++r)
          for (int c = left; c <= right; ++c) state.grid.At(c, r) = platform::Cell{blank, attr};
        break;
      }
      case 2:
        state.cursorColumn = in.ConsumeIntegralInRange(1, 80);
        state.cursorRow = in.ConsumeIntegralInRange(1, 25);
        break;
      case 3: sink.Invalidate(); break;
      case 4: {
        // The last cells of the screen, the ones a terminal would scroll on.
        std::uint8_t attr = in.ConsumeIntegral<std::uint8_t>();
        state.grid.At(80, 25) = platform::Cell{in.ConsumeIntegral<std::uint8_t>(), attr};
        state.grid.At(79, 25) = platform::Cell{in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>()};
        break;
      }
      default: {
        ++presents;
        sink.Present(state);
        const std::size_t sent = sink.Bytes().size();
        sink.Present(state);
        FUZZ_CHECK(sink.Bytes().size() == sent, "the same screen rendered twice sent bytes again");
        break;
      }
    }
  }
  sink.Present(state);
  return 0;
}
