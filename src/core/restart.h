#pragma once

// The exit code with which a window asks the start-up loop to rebuild the main window
// (a language change, an imported configuration). Lives here so windows need not know start-up.
namespace Startup {
inline constexpr int RestartCode = 1000;
}
