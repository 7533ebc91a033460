#pragma once

// The debug console is the standard output: debug and info lines go there,
// warnings and worse to standard error, each in Qt's message format. The log
// files stay the log writer's alone.
void installConsoleOutput();
