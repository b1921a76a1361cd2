// The plug-in library's only export and the state it keeps between calls.
#pragma once

#include <cstdint>

#define VEXA_EXPORT __attribute__((visibility("default")))

// Runs one command of the library: 8 the launcher panel, 1 Plot/Cut, 5 time and cost, 6 weeding,
// any other code the settings window. param is not interpreted. Called on the user-interface
// thread; returns when the command's modal window has closed (at once for modeless windows).
extern "C" VEXA_EXPORT void Vexa_Plotter(std::int32_t code, std::int32_t param);

namespace vexa {

// A launcher panel window exists; the panel clears it when it closes.
extern bool PanelOpen;

}  // namespace vexa
