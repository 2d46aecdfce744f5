// dialdex-config: the sysop's editor for DIALDEX.CFG. It takes no arguments
// (any given are ignored) and ends with 0 or a run-time I/O error code.
#include "config/config_editor.h"
#include "platform/terminal/crt.h"
#include "platform/pc/dos_services.h"
#include "platform/pc/halt.h"
#include "platform/pc/machine.h"
#include "platform/terminal/terminal.h"

int main() {
  using namespace dialdex;
  int code = 0;
  try {
    platform::Terminal terminal;
    platform::Crt crt{terminal, &terminal};
    platform::Machine machine;
    platform::InstallDosServices(machine);
    try {
      code = config::RunConfigProgram(crt, machine);
    } catch (const platform::HaltSignal& halt) {
      code = halt.code;
    }
    // Whatever way out, the screen shows the last state before the terminal
    // is given back.
    crt.Flush();
  } catch (const platform::HaltSignal& halt) {
    code = halt.code;
  }
  return code;
}
