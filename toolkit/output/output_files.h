#pragma once
// Where the tools put what they make: plain files in an output folder, never
// in the game folder nor on one of its files. The folder is opened once, and
// each file is made new under a hidden name in it and then renamed into
// place: a link at an output's name (made before or during the run) is
// replaced, never followed, and a reader sees the old file or the new one.
// A failed write leaves no partial file behind, nor does Ctrl+C.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "toolkit/output/game_file_guard.h"

// Makes the folder (and its parents) if missing. Throws ToolError naming it
// and the reason when it cannot be made or is not a folder.
void makeOutputFolder(const std::filesystem::path& folder);

struct OutputFolder {
    // Opens the folder for the run's files. Throws the UsageError of
    // refuseOutputFolder when the folder opened is the game folder or lies
    // inside it. A folder that cannot be opened fails each write, naming
    // the file.
    OutputFolder(const GameFileGuard& guard, const std::filesystem::path& folder, const std::string& named);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    std::filesystem::path path;  // as given, for messages
    int descriptor = -1;
    int openError = 0;
};

// The file `name` of the folder written whole, in place of whatever had the
// name (a file keeps its permission bits). On failure nothing is left and
// ToolError names the file and the reason. A signal that ends the program
// (Ctrl+C, Ctrl+\, a hang-up, a kill) removes the files being written before
// it ends the program the way it would have anyway.
void writeOutputFile(const OutputFolder& folder, const std::string& name, std::span<const std::uint8_t> bytes);

// The same for a file that must be new: a file or link already under the
// name is kept as it is, and the answer is false.
bool writeNewOutputFile(const OutputFolder& folder, const std::string& name, std::span<const std::uint8_t> bytes);

// One file of a result made of several (a sheet, its atlas and tileset; the
// palette files).
struct OutputFile {
    const OutputFolder* folder = nullptr;
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The files written as one: each made whole under its hidden name first, and
// only when all are ready renamed into place, the ending signals held
// meanwhile. When one cannot be made or renamed (a full disk, a folder at its
// name) every name holds what it held before, and ToolError names that file
// and the reason.
void writeOutputFiles(const std::vector<OutputFile>& files);
