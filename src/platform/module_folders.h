#pragma once

#include <QStringList>

// Where modules loaded at run time (the audio engine, charts, audio playback)
// are looked for: the executable's folder, its ../lib and the build's lib folder.
QStringList runtimeModuleFolders();

// The entry point `symbol` of the first module `name` (without ".so") in the
// folders that loads and has it; null otherwise. Each module that fails to
// load, and a search that finds none, is one console line.
QFunctionPointer runtimeModuleEntry(const QStringList &folders, const QString &name, const char *symbol);
