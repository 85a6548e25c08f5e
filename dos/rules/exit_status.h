#pragma once
// The status the viewer and the toolkit hand the calling shell.

enum class ExitStatus { success = 0, failure = 1, usage = 2 };

// The number main returns.
constexpr int exitCode(ExitStatus status) { return static_cast<int>(status); }
