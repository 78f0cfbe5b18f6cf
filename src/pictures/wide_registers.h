// Qt's painting and set-up run vector code that leaves the upper halves of the processor's
// wide registers in use. Until they are cleared, every scalar floating-point instruction that
// follows waits on them, and the core's own loops (a long curve drawn between two lines, the
// checks over loaded data) take several times as long.
#pragma once

// Clears them where the processor has them; call after a call into Qt.
void wide_registers_clear();
