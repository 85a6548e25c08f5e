/*
 * Turns the toolkit's command line into a filled-in request for one command, runs it and gives the
 * process its exit status. runToolkit registers each row of toolkitCommands with CLI11 before
 * parsing; a row makes its request on the heap, ties the command's options to the request's fields
 * and returns a run that shares ownership of it. Parsing then writes straight into those fields,
 * so the runs must stay alive until it is over. Option values are checked before they are stored,
 * which is why the storing callbacks parse the text again without looking for failure. Commands
 * report failure by throwing, and what they print is flushed and tested before success is
 * returned.
 */
#include "toolkit/command_line.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "dos/posix/signals_held_while_writing.h"
#include "dos/rules/exit_status.h"
#include "dos/rules/mok2_version.h"
#include "formats/game/message_text.h"
#include "formats/game/palette_bank_file.h"
#include "formats/image_formats.h"
#include "formats/palette_files.h"
#include "formats/tileset_write.h"
#include "toolkit/commands/animate_command.h"
#include "toolkit/commands/diff_command.h"
#include "toolkit/commands/export_command.h"
#include "toolkit/commands/history_command.h"
#include "toolkit/commands/import_command.h"
#include "toolkit/commands/import_palette_command.h"
#include "toolkit/commands/list_command.h"
#include "toolkit/commands/mod_commands.h"
#include "toolkit/commands/palettes_command.h"
#include "toolkit/commands/selection.h"
#include "toolkit/commands/sheet_command.h"
#include "toolkit/commands/watch_command.h"
#include "toolkit/output/tool_error.h"

namespace {

// Every command's sub-command and options are registered here, the one
// source that compiles the command-line parser.

constexpr int largestScale = 16;
// Bounds more than --width: cellSizeOf holds each side of --cell to it as well.
constexpr int widestSheet = 16384;
constexpr int widestPadding = 256;
// GIF keeps a frame's time in hundredths of a second, in 16 bits; browsers
// show a frame of under 20 ms for 100.
constexpr int shortestFrameMs = 20;
// The most that 16 bits hold is 65535 hundredths of a second, and at 10 ms each that is 655350 ms.
constexpr int longestFrameMs = 655350;

// A number as the command line gives it: decimal digits alone and all of
// them, from `lowest` to `highest`. No sign, base prefix, fraction, spaces or
// digits past what an int holds, each of which a reader of numbers would
// otherwise take as some other number.
std::optional<int> wholeNumberOf(std::string_view text, int lowest, int highest) {
    int value = 0;
    const char* end = text.data() + text.size();
    // The empty text must be refused before front() is called, which has no meaning on an empty
    // view. The digit test is needed because from_chars would itself accept a leading minus.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it can't use and still reports success, so "12x" and
    // "1.5" are caught only by stop not being at the end. A number too large for an int comes back
    // as an error. Leading zeros pass: "007" is 7.
    if (error != std::errc() || stop != end || value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

std::string wholeNumberProblem(const std::string& text, int lowest, int highest) {
    // INT_MAX as the highest stands for no upper limit and changes the wording: 1 to 16 gives "'x'
    // is not a whole number 1 to 16", while 0 to INT_MAX gives "'x' is not a whole number, 0 or
    // more".
    const std::string range = highest == INT_MAX ? ", " + std::to_string(lowest) + " or more"
                                                 : " " + std::to_string(lowest) + " to " + std::to_string(highest);
    return "'" + text + "' is not a whole number" + range;
}

// An option that takes such a number, into an int with its default or a
// std::optional<int> left empty when not given.
template <typename Number>
CLI::Option* addWholeNumberOption(CLI::App& command, const std::string& name, Number& value, int lowest, int highest,
                                  const std::string& what) {
    // CLI11 runs the check before the callback, so the callback may dereference the result without
    // testing it; both must go on using the same limits. The value is held by reference and
    // written during parsing, so it has to be a field of something that outlives this call, as the
    // shared request does.
    return command
        .add_option_function<std::string>(
            name, [&value, lowest, highest](const std::string& text) { value = *wholeNumberOf(text, lowest, highest); },
            what)
        ->check([lowest, highest](const std::string& text) {
            return wholeNumberOf(text, lowest, highest) ? std::string() : wholeNumberProblem(text, lowest, highest);
        });
}

// The options that several commands share, each a group that registers
// itself, checks its value as the line is read (in the one wording every
// command shares) and leaves it in the request as the command takes it.

void addFolderOption(CLI::App& command, std::string& folder) {
    // default_str only describes the default to CLI11 and stores nothing. The folder used when -C
    // is absent is whatever the request was initialised with.
    command.add_option("-C", folder, "game folder holding Sprites.sqz (or Sprites.m2) and Mok2.pal")
        ->option_text("DIR")
        ->default_str(".");
}

void addOutputOption(CLI::App& command, std::string& output, const std::string& name, const std::string& what) {
    // required() asks only that the option be there, so -o "" would satisfy it; the check refuses
    // that empty path while the line is being read.
    command.add_option("-o", output, what + " (required)")
        ->required()
        ->option_text(name)
        ->check([](const std::string& path) { return path.empty() ? std::string("an empty path") : std::string(); });
}

void addOutputFolderOption(CLI::App& command, std::string& folder) {
    addOutputOption(command, folder, "OUT", "folder for the files, made if missing");
}

// --format NAME|NAME..., one of `names`.
CLI::Option* checkFormatOption(CLI::Option* option, const std::vector<std::string>& names) {
    // The separator goes in front of each name but the first, so png and bmp become "png|bmp".
    std::string choices;
    for (const std::string& name : names) {
        choices += (choices.empty() ? "" : "|") + name;
    }
    // IsMember keeps its own copy of the names, so callers may pass a local vector that is gone by
    // the time the line is parsed.
    return option->check(CLI::IsMember(names))->option_text(choices);
}

void addFormatOption(CLI::App& command, std::string& format, const std::vector<std::string>& names,
                     const std::string& what) {
    checkFormatOption(command.add_option("--format", format, what), names);
}

// --format for the picture formats, one a row of the formats' table, each
// named and explained in the help: "png (...; default) or bmp (...)".
void addImageFormatOption(CLI::App& command, const ImageFormat*& format) {
    std::vector<std::string> names;
    std::vector<std::string> explained;
    // The row has to be a reference: the default format is recognised by comparing addresses with
    // defaultImageFormat(), and a copy of the row would never match.
    for (const ImageFormat& row : imageFormats()) {
        names.emplace_back(row.name);
        explained.push_back(std::string(row.name) + " (" + std::string(row.about) +
                            (&row == &defaultImageFormat() ? "; default)" : ")"));
    }
    const std::string what = listInWords(explained);
    // The allowed names come from the same table that the lookup uses, and the check runs first,
    // so imageFormatNamed is asked only for names that imageFormats() lists.
    checkFormatOption(command.add_option_function<std::string>(
                          "--format", [&format](const std::string& name) { format = imageFormatNamed(name); }, what),
                      names);
}

std::function<std::string(const std::string&)> paletteCheck(bool allOffered) {
    // The flag is captured by value because the returned function is kept by the option and called
    // long after this one has returned. It is true for options that take N or all, and false for
    // those that take one palette.
    return [allOffered](const std::string& text) { return paletteValueProblem(text, allOffered); };
}

// --palette N|all: one palette or every one (the request's default).
void addPaletteChoiceOption(CLI::App& command, std::vector<int>& palettes) {
    command
        .add_option_function<std::string>(
            "--palette", [&palettes](const std::string& text) { palettes = parsePaletteChoice(text); },
            "palette number 0-9, or all (default)")
        ->option_text("N|all")
        ->check(paletteCheck(true));
}

// --palette N for the commands that take one palette by number: into an int
// with its default, or a std::optional<int> left empty when not given.
template <typename Number>
CLI::Option* addPaletteNumberOption(CLI::App& command, Number& palette, const std::string& what) {
    // An absent option leaves the field untouched, so an int keeps the request's default and an
    // optional stays empty. The option is returned so that a caller can add to it, as
    // import-palette does with required().
    return command
        .add_option_function<std::string>(
            "--palette", [&palette](const std::string& text) { palette = parsePaletteNumber(text); }, what)
        ->option_text("N")
        ->check(paletteCheck(false));
}

void addSpritesOption(CLI::App& command, std::string& sprites) {
    // Only an empty list is refused while the line is read. The text goes into the request as
    // typed, and numbers, names and tags are left for the command to resolve, when the folder and
    // the names file are known too, in whatever order the options came.
    command
        .add_option("--sprites", sprites,
                    "sprite numbers, ranges, names and #tags, e.g. 0-39,271,knight-walk,'#fire' (default: all 460)")
        ->option_text("LIST")
        ->check([](const std::string& list) { return list.empty() ? std::string("an empty list") : std::string(); });
}

void addNamesOption(CLI::App& command, std::string& names) {
    command
        .add_option("--names", names,
                    "the names file of sprite names and #tags (default: " + std::string(namesFileName) +
                        " in the game folder, when there is one)")
        ->option_text("FILE")
        ->check([](const std::string& path) { return path.empty() ? std::string("an empty path") : std::string(); });
}

void addTransparentOption(CLI::App& command, std::optional<int>& transparentIndex,
                          const std::string& what = "make palette index N alone transparent") {
    // The highest index is one less than the number of colours, since indexes start at 0. Index 0
    // is a real choice, so the field is an optional: empty means that no index was given, which a
    // plain 0 could not say.
    addWholeNumberOption(command, "--transparent", transparentIndex, 0, paletteColourCount - 1, what)->option_text("N");
}

// WxH, each 1 to the widest sheet: "16x16".
std::optional<CellSize> cellSizeOf(const std::string& text) {
    // Splits at the first x of either case and leaves the rest to wholeNumberOf. "16X32" gives 16
    // and 32; "x16" has an empty width and "16x16x2" a height of "16x2", and both are refused
    // there.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) {
        return std::nullopt;
    }
    const std::string_view whole(text);
    const std::optional<int> width = wholeNumberOf(whole.substr(0, x), 1, widestSheet);
    const std::optional<int> height = wholeNumberOf(whole.substr(x + 1), 1, widestSheet);
    // One bad side refuses the whole size, so a caller never gets a cell with only its width or
    // height set.
    if (!width || !height) {
        return std::nullopt;
    }
    return CellSize{*width, *height};
}

std::string cellSizeCheck(const std::string& text) {
    // CLI11 takes an empty string from a check as acceptance and any other text as the error
    // message.
    return cellSizeOf(text) ? std::string() : "'" + text + "' is not a cell size WxH, e.g. 32x16";
}

// Call it only on text that cellSizeCheck has accepted: the optional is dereferenced untested, and
// --cell has that check attached for this reason.
CellSize parseCellSize(const std::string& text) { return *cellSizeOf(text); }

// A colour difference: a finite number above 0 ("nan" would turn the
// warning off, and "inf" or 0 mean no difference at all).
std::optional<double> colourDifferenceOf(const std::string& text) {
    // Read by strtod: the page's C++ library has no from_chars for a double.
    // Only decimal digits, a point and an exponent: no spaces, no hex.
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        // The words nan and inf and the hex prefix 0x, all of which strtod would read, contain
        // characters outside the set and end here. What gets past is not yet a number: "1e" and
        // "1-2" are made of permitted characters too.
        return std::nullopt;
    }
    char* stop = nullptr;
    // strtod sets errno when it fails but doesn't clear it when it succeeds, so a value left by an
    // earlier call would look like a range error.
    errno = 0;
    const double value = std::strtod(text.c_str(), &stop);
    // Each test catches something the others let through: ERANGE a number such as 1e999, the stop
    // position text with something left over such as "1-2", and the last comparison 0 and negative
    // numbers, whose minus sign the character set allows for the sake of exponents.
    if (errno == ERANGE || stop != text.c_str() + text.size() || !std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    return value;
}

// --match, --max-difference and --by-index: how import and watch take colours.
void addColourOptions(CLI::App& command, ColourOptions& colours) {
    // The names offered in the help, the check and the lookup in the callback all come from
    // colourMatchNames, so a new row there is accepted without a change here. Its explanation in
    // the help text is written by hand, though.
    std::vector<std::string> names;
    for (const ColourMatchName& row : colourMatchNames) {
        names.emplace_back(row.name);
    }
    checkFormatOption(command.add_option_function<std::string>(
                          "--match",
                          [&colours](const std::string& name) {
                              // The check has already limited the name to this table, so some row
                              // matches and colours.match is set; there is no branch for an
                              // unknown name because none can arrive.
                              for (const ColourMatchName& row : colourMatchNames) {
                                  if (name == row.name) {
                                      colours.match = row.match;
                                  }
                              }
                          },
                          "colours not in the palette: exact refuses them (default), nearest takes the entry of "
                          "least CIE76 difference, dither too with the error spread (Floyd-Steinberg)"),
                      names);
    // colourDifferenceOf serves both as the check and as the reader, so the callback can
    // dereference its result: text it can't read has been refused before then.
    command
        .add_option_function<std::string>(
            "--max-difference",
            [&colours](const std::string& text) { colours.maxDifference = *colourDifferenceOf(text); },
            "warn of colours farther than ΔE D from every entry (default " + std::to_string(int(defaultMaxDifference)) +
                ")")
        ->option_text("D")
        ->check([](const std::string& text) {
            return colourDifferenceOf(text) ? std::string()
                                            : "'" + text + "' is not a colour difference above 0, e.g. 10 or 2.5";
        });
    command.add_flag("--by-index", colours.byIndex,
                     "take an indexed file's colour numbers (0-15) as they are, whatever its palette");
}

// A command's run, bound to the request that its options fill in.
using CommandRun = std::function<ExitStatus()>;

// Registers the request's options on the command, and gives its run: one
// that answers with its own status (diff), or success unless it throws.
template <typename Request>
CommandRun bound(ExitStatus (*run)(const Request&), void (*addOptions)(CLI::App&, Request&), CLI::App& command) {
    // The options keep references to the request's fields, so it needs an address that stays put
    // from registration to the end of parsing. It is shared rather than uniquely owned because the
    // run becomes a std::function, which must be copyable; a lambda holding a unique_ptr would not
    // be.
    auto request = std::make_shared<Request>();
    addOptions(command, *request);
    // Reads the request only when called. At this point the options have been registered but
    // nothing has been parsed, so calling the run early would see nothing but defaults.
    return [run, request] { return run(*request); };
}

// The overload for runs that return nothing. The type of the run function chooses between the two,
// so rows of the command table look the same whichever kind they hold, and a command changes kind
// by changing its return type alone.
template <typename Request>
CommandRun bound(void (*run)(const Request&), void (*addOptions)(CLI::App&, Request&), CLI::App& command) {
    auto request = std::make_shared<Request>();
    addOptions(command, *request);
    return [run, request] {
        run(*request);
        return ExitStatus::success;
    };
}

void listOptions(CLI::App& command, ListRequest& request) {
    addFolderOption(command, request.folder);
    command.add_flag("--json", request.json, "the same as a JSON array of objects");
    command.add_flag("--same-size", request.sameSize, "one row per size: the sprites of that width and height");
    addNamesOption(command, request.names);
    // A name without a dash makes this a positional argument, and without required() it may be
    // left out. The blank option text takes the place of the type name that CLI11 would print
    // after it in the help.
    command.add_option("MOD", request.mod, "a mod file or folder: what it holds and changes, as show says")
        ->option_text(" ");
}

void exportOptions(CLI::App& command, ExportRequest& request) {
    addFolderOption(command, request.folder);
    addOutputFolderOption(command, request.output);
    addImageFormatOption(command, request.format);
    addPaletteChoiceOption(command, request.palettes);
    addSpritesOption(command, request.sprites);
    addNamesOption(command, request.names);
    command.add_flag("--named", request.named,
                     "the sprite's name in its files' names, S120P3-knight-walk-1.png, which import reads too");
    addTransparentOption(command, request.transparentIndex);
    addWholeNumberOption(command, "--scale", request.scale, 1, largestScale,
                         "enlarge K times, nearest neighbour (1-16)")
        ->option_text("K");
}

void palettesOptions(CLI::App& command, PalettesRequest& request) {
    addFolderOption(command, request.folder);
    addOutputFolderOption(command, request.output);
    std::vector<std::string> names;
    for (const PaletteFileFormat& format : paletteFileFormats()) {
        names.emplace_back(format.name);
    }
    // Added after the table's own names so that the word for all formats passes the same
    // membership check. It reaches the request as plain text, and the command has to tell it from
    // a format's name.
    names.emplace_back(allPaletteFormats);
    addFormatOption(command, request.format, names, "one kind of palette file, or all (default)");
    addPaletteChoiceOption(command, request.palettes);
}

// --align: where a smaller sprite sits in its cell or on the canvas.
CLI::Option* addAlignOption(CLI::App& command, CellAlign& align, const std::string& where) {
    // A transformer is used instead of a plain check because the word has to become the enum's
    // value before CLI11 can store it in align. The option is returned because sheet makes it
    // depend on --grid, while animate and import use it as it is.
    return command.add_option("--align", align, "a smaller sprite at its " + where + "'s top left (default) or centre")
        ->option_text("topleft|centre")
        ->transform(CLI::CheckedTransformer(std::map<std::string, CellAlign>{{alignTopLeftName, CellAlign::topLeft},
                                                                             {alignCentreName, CellAlign::centre}}));
}

void sheetOptions(CLI::App& command, SheetRequest& request) {
    addFolderOption(command, request.folder);
    addOutputOption(command, request.output, "FILE.png",
                    "the sheet, in the format its extension names; FILE.json is written beside it");
    addPaletteNumberOption(command, request.palette, "palette number 0-9 (default 0)");
    addSpritesOption(command, request.sprites);
    addNamesOption(command, request.names);
    addWholeNumberOption(command, "--width", request.width, 1, widestSheet,
                         "sheet width in pixels; rows wrap there (default 512)")
        ->option_text("PX");
    addWholeNumberOption(command, "--padding", request.padding, 0, widestPadding, "pixels between sprites (default 1)")
        ->option_text("PX");
    addTransparentOption(command, request.transparentIndex);
    // Kept in a variable because --cell, --align and --tileset each name it in needs(): CLI11
    // refuses any of them on a line without --grid, so the command never has to decide what a cell
    // means on a sheet without a grid.
    CLI::Option* grid =
        command.add_flag("--grid", request.grid, "one sprite a cell of one size, as many columns as --width holds");
    command
        .add_option_function<std::string>(
            "--cell", [&request](const std::string& text) { request.cell = parseCellSize(text); },
            "the cells' size (default: the largest sprite's)")
        ->option_text("WxH")
        ->check(cellSizeCheck)
        ->needs(grid);
    addAlignOption(command, request.align, "cell")->needs(grid);
    command.add_option("--tileset", request.tileset, "a Tiled tileset of the grid, FILE.tsx")
        ->option_text("FILE.tsx")
        ->needs(grid);
}

void animateOptions(CLI::App& command, AnimateRequest& request) {
    addFolderOption(command, request.folder);
    addOutputOption(command, request.output, "FILE.gif", "the animation, looping forever");
    addPaletteNumberOption(command, request.palette, "palette number 0-9 (default 0)");
    // Registered here and not through addSpritesOption because an animation has no sensible
    // default list: the option is required, and the order of its numbers is the order of the
    // frames, so 126-121 runs backwards.
    command
        .add_option("--sprites", request.sprites,
                    "the frames' sprites in order: numbers, ranges (either way), names and #tags, "
                    "e.g. 120-127,126-121 (required)")
        ->required()
        ->option_text("LIST")
        ->check([](const std::string& list) { return list.empty() ? std::string("an empty list") : std::string(); });
    addNamesOption(command, request.names);
    addWholeNumberOption(
        command, "--delay", request.delayMs, shortestFrameMs, longestFrameMs,
        "each frame's time in milliseconds, to the nearest 10 (default " + std::to_string(defaultFrameDelayMs) + ")")
        ->option_text("MS");
    addWholeNumberOption(command, "--scale", request.scale, 1, largestScale,
                         "enlarge K times, nearest neighbour (1-16)")
        ->option_text("K");
    addTransparentOption(command, request.transparentIndex);
    addAlignOption(command, request.align, "canvas");
}

void diffOptions(CLI::App& command, DiffRequest& request) {
    addFolderOption(command, request.folder);
    // Kept so that OTHER can exclude it: there is one thing to compare with, and CLI11 refuses a
    // line that gives both. Giving neither isn't refused while the line is read and is left to
    // runDiff.
    CLI::Option* orig = command.add_flag("--orig", request.orig,
                                         "compare the folder's .orig files (as before the first import) with it");
    command.add_option("OTHER", request.other, "the folder, Sprites.sqz or Sprites.m2 to compare DIR with")
        ->option_text(" ")
        ->excludes(orig);
    command.add_flag("--json", request.json, "the differences as one JSON object");
    command.add_option("--sheet", request.sheet, "a picture of the changed sprites, old on the left, new on the right")
        ->option_text("FILE.png");
    addPaletteNumberOption(command, request.palette, "the picture's palette, 0-9 (default 0)");
    addWholeNumberOption(command, "--scale", request.scale, 1, largestScale, "enlarge the picture K times (1-16)")
        ->option_text("K");
    addNamesOption(command, request.names);
}

void historyOptions(CLI::App& command, HistoryRequest& request) {
    addFolderOption(command, request.folder);
    command.add_flag("--json", request.json, "the same as a JSON object");
    addNamesOption(command, request.names);
}

void undoOptions(CLI::App& command, UndoRequest& request) {
    addFolderOption(command, request.folder);
    // Only the form of the number is checked here. Whether the history has a step N can't be known
    // until the folder is read, so that is for the command. Step 0 is allowed.
    addWholeNumberOption(command, "--to", request.to, 0, INT_MAX, "put the folder back as it was after step N")
        ->option_text("N");
    command.add_flag("--anyway", request.anyway,
                     "put the folder back even over game files another program changed since the last step "
                     "(what is there now is kept in the history)");
}

void importOptions(CLI::App& command, ImportRequest& request) {
    addFolderOption(command, request.folder);
    addPaletteNumberOption(command, request.palette,
                           "match colours in palette N, and of a folder or sheet take its files only "
                           "(default: each name's P digit)");
    addTransparentOption(command, request.transparentIndex, "fully transparent pixels stand for index N");
    addColourOptions(command, request.colours);
    command.add_flag("--dry-run", request.dryRun, "list the sprites that would change and write nothing");
    // An option that fills a vector would normally go on taking the words after it. With extra
    // arguments off, each --sheet takes one, so in "--sheet a.json S042P3.png" the picture is left
    // for FILE and not read as a second atlas.
    command
        .add_option("--sheet", request.sheets,
                    "a sheet's JSON atlas (hash or array), read with any FILE...; "
                    "again for another sheet")
        ->option_text("FILE.json")
        ->allow_extra_args(false);
    command
        .add_option_function<std::vector<std::string>>(
            "--palette-file",
            [&request](const std::vector<std::string>& files) {
                // CLI11 calls this once, after the whole line is read, with the files of every
                // --palette-file together, so they are added in the order typed.
                for (const std::string& file : files) {
                    // Only the last part of the path is parsed, so folder names play no part. For
                    // mine/palette5.gpl the palette is 5; a file whose name doesn't fit gets an
                    // empty one, to be settled by the import, since --palette N may stand anywhere
                    // on the line.
                    const auto name = parsePaletteFileName(std::filesystem::path(file).filename().string());
                    request.paletteFiles.push_back({name ? std::optional<int>(name->palette) : std::nullopt, file});
                }
            },
            "a palette file named as palettes names it (palette5.gpl), else into --palette N, taken with "
            "the pictures, which are matched against its colours; again for another")
        ->option_text("FILE")
        ->allow_extra_args(false);
    command
        .add_option("--sprites", request.sprites,
                    "the sprites of one FILE's frames in order, e.g. 120-127 (an animated GIF's)")
        ->option_text("LIST")
        ->check([](const std::string& list) { return list.empty() ? std::string("an empty list") : std::string(); });
    addAlignOption(command, request.align, "frame");
    command.add_option("FILE", request.files, "pictures named as export names them, or folders of them")
        ->option_text("...");
    addNamesOption(command, request.names);
}

void paletteImportOptions(CLI::App& command, PaletteImportRequest& request) {
    addFolderOption(command, request.folder);
    addPaletteNumberOption(command, request.palette, "the palette to replace, 0-9 (required)")->required();
    command.add_option("FILE", request.file, "the palette file (required)")->required()->option_text(" ");
}

void watchOptions(CLI::App& command, WatchRequest& request) {
    addFolderOption(command, request.folder);
    command.add_flag("--export", request.exportFirst,
                     "first export the sprites into FOLDER as PNG (made if missing; files there are kept)");
    addPaletteNumberOption(command, request.palette,
                           "export and match colours in palette N (default: all; each name's P digit)");
    addTransparentOption(command, request.transparentIndex, "index N transparent, on export and import");
    addColourOptions(command, request.colours);
    addNamesOption(command, request.names);
    command.add_option("FOLDER", request.watched, "the folder of exported pictures and palette files (required)")
        ->required()
        ->option_text(" ");
}

void packOptions(CLI::App& command, PackRequest& request) {
    addFolderOption(command, request.folder);
    addOutputOption(command, request.output, "FILE.m2mod", "the mod file");
    // Kept so that --since can exclude it: a mod is made against one base, either another folder
    // or file or a step of the history. With neither, the field stays as the request set it up,
    // which the help gives as the .orig files.
    CLI::Option* from = command
                            .add_option("--from", request.from,
                                        "make it against another folder or sprite file (default: the .orig files)")
                            ->option_text("OTHER");
    command
        .add_option_function<int>(
            "--since", [&request](int step) { request.since = step; },
            "make it against the folder after history step N")
        ->option_text("N")
        ->excludes(from);
    command.add_option("--title", request.title, "the mod's title (default: FILE without .m2mod)")->option_text("TEXT");
    command.add_option("--author", request.author, "who made it")->option_text("TEXT");
    command.add_option("--version", request.version, "the mod's own version")->option_text("TEXT");
    command.add_option("--description", request.description, "what it does")->option_text("TEXT");
    addSpritesOption(command, request.sprites);
    addNamesOption(command, request.names);
    // Kept as text because one number can't express the three cases: a palette, the word none, or
    // nothing given. The check lets none through by itself and hands the rest to the usual palette
    // check.
    command
        .add_option_function<std::string>(
            "--palette", [&request](const std::string& text) { request.palette = text; },
            "the colour changes of palette N alone, or none (default: all); its pictures shown in N")
        ->option_text("N|none")
        ->check(
            [](const std::string& text) { return text == "none" ? std::string() : paletteValueProblem(text, false); });
}

void applyOptions(CLI::App& command, ApplyRequest& request) {
    addFolderOption(command, request.folder);
    command.add_flag("--reverse", request.reverse, "take the mods off again");
    command.add_flag("--over", request.over, "where a mod meets another's change, it wins");
    command.add_flag("--dry-run", request.dryRun, "say what would change and write nothing");
    command
        .add_option("--sheet", request.sheet,
                    "a picture of the sprites it changes, before on the left, after on the right")
        ->option_text("FILE.png");
    command.add_option("MOD", request.mods, "mod files (.m2mod) or mod folders, put on in order (required)")
        ->required()
        ->option_text("...");
}

void modsOptions(CLI::App& command, ModsRequest& request) {
    addFolderOption(command, request.folder);
    command.add_flag("--json", request.json, "the same as a JSON array");
}

// The one command that takes no -C: it reads only the mod, so it works without a game folder.
void showOptions(CLI::App& command, ShowRequest& request) {
    command.add_option("MOD", request.mod, "the mod file (.m2mod) or mod folder (required)")
        ->required()
        ->option_text(" ");
    command.add_flag("--json", request.json, "the same as a JSON object");
}

// The toolkit's commands, in the order --help lists them: a new command is
// its request, its run and its options, and a row here.
struct ToolkitCommand {
    const char* name;
    const char* summary;
    // A plain function pointer, to which the captureless lambdas of the table convert; with a
    // std::function here the table could not be constexpr.
    CommandRun (*add)(CLI::App& command);
};

// In each row bound deduces the request type from the run and from the options function alike, so
// a row that pairs functions of two different requests doesn't compile.
constexpr ToolkitCommand toolkitCommands[] = {
    {"list", "one row per sprite: number, width, height, offset, bytes",
     [](CLI::App& c) { return bound(runList, listOptions, c); }},
    {"export", "one file per sprite and palette, S042P3.png and so on",
     [](CLI::App& c) { return bound(runExport, exportOptions, c); }},
    {"palettes", "each palette as .gpl, .pal (JASC), .act, a 16x1 PNG, .hex (Lospec) and .txt (Paint.NET)",
     [](CLI::App& c) { return bound(runPalettes, palettesOptions, c); }},
    {"sheet", "the sprites on one picture, with a JSON atlas beside it",
     [](CLI::App& c) { return bound(runSheet, sheetOptions, c); }},
    {"animate", "a run of sprites as one looping animated GIF, the frames in the order given",
     [](CLI::App& c) { return bound(runAnimate, animateOptions, c); }},
    {"diff", "what differs from another folder or sprite file, or from the .orig files: sprites, palettes",
     [](CLI::App& c) { return bound(runDiff, diffOptions, c); }},
    {"import", "edited pictures (S042P3.png, S042.bmp, or a sheet) back into the sprites",
     [](CLI::App& c) { return bound(runImport, importOptions, c); }},
    {"import-palette", "palette N of Mok2.pal from a .gpl, .pal (JASC), .act or indexed .png",
     [](CLI::App& c) { return bound(runPaletteImport, paletteImportOptions, c); }},
    {"history", "the imports that undo can take back: time, command, what changed",
     [](CLI::App& c) { return bound(runHistory, historyOptions, c); }},
    {"undo", "the folder put back as before the last import (again: one further), or --to a step",
     [](CLI::App& c) { return bound(runUndo, undoOptions, c); }},
    {"watch", "import each picture or palette file saved into FOLDER, until Ctrl+C",
     [](CLI::App& c) { return bound(runWatch, watchOptions, c); }},
    {"pack", "a mod file (.m2mod) of what changed since the .orig files, another folder or a history step",
     [](CLI::App& c) { return bound(runPack, packOptions, c); }},
    {"apply", "mods put on the folder, each sprite checked against the mod's base; --reverse takes them off",
     [](CLI::App& c) { return bound(runApply, applyOptions, c); }},
    {"mods", "the mods applied to the folder, in order, from its history",
     [](CLI::App& c) { return bound(runMods, modsOptions, c); }},
    {"show", "what a mod holds: its title, author, and the sprites and colours it changes",
     [](CLI::App& c) { return bound(runShow, showOptions, c); }},
};

struct RegisteredCommand {
    // Owned by the CLI::App, so it is valid only as long as the app is.
    CLI::App* subcommand;
    // Holds the request that the subcommand's options write into. Dropping it before parsing would
    // leave those options with references to freed memory.
    CommandRun run;
};

std::vector<RegisteredCommand> registerCommands(CLI::App& app) {
    std::vector<RegisteredCommand> registered;
    for (const ToolkitCommand& command : toolkitCommands) {
        CLI::App* subcommand = app.add_subcommand(command.name, command.summary);
        // Every command gets its request and options here, not just the one the line will name,
        // because CLI11 must know them all before it parses and for the full help.
        registered.push_back({subcommand, command.add(*subcommand)});
    }
    return registered;
}

// The command the line names, for messages: "export: -o is required".
std::string commandPrefix(const CLI::App& app) {
    // The filter lets every sub-command through and parsed() then picks the one met on the line.
    // CLI11 marks a command as soon as it starts on its arguments, so this also works after an
    // error in one of its options. An error ahead of any command gets no prefix.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (command->parsed()) {
            return command->get_name() + ": ";
        }
    }
    return "";
}

bool namesCommand(const CLI::App& app, const std::string& word) {
    // Compares names and doesn't ask parsed(), because it is called before the line has been
    // parsed.
    return !app.get_subcommands([&word](const CLI::App* command) { return command->get_name() == word; }).empty();
}

// A listing or help that did not reach standard output (a full disk, a closed
// pipe) is a failure, not a success.
int statusAfterOutput(ExitStatus status) {
    // The stream goes first, since flushing it may hand text on to stdout's buffer, which fflush
    // then writes out. ferror is asked as well because an earlier write may have failed although
    // this last flush went through.
    std::cout.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !std::cout) {
        reportFailure("standard output: " + std::generic_category().message(errno));
        // The status passed in is dropped: even an answer of the command's own, such as diff's, is
        // worth nothing to a caller whose output never arrived.
        return exitCode(ExitStatus::failure);
    }
    return exitCode(status);
}

// The status of a command that failed, its failure said in the toolkit's
// words: a usage error with the command's name and the way to --help.
int statusOfFailure(const std::exception_ptr& failure, const std::string& usagePrefix) {
    try {
        // Thrown again so that the handlers can sort it by type, which lets parsing code and watch
        // share one place for this. Handlers are tried in order, so the narrower UsageError has to
        // stand before std::exception. Only the usage case gets the prefix and the pointer to
        // --help.
        std::rethrow_exception(failure);
    } catch (const UsageError& error) {
        reportUsageError(usagePrefix + error.what());
        return exitCode(ExitStatus::usage);
    } catch (const std::exception& error) {
        reportFailure(error.what());
    }
    return exitCode(ExitStatus::failure);
}

}  // namespace

// Runs one burst of saves from a request that already exists, with no command line to parse, yet
// ends as a command does: the same test of standard output and the same wording of failures.
int runWatchBurst(const WatchRequest& request, const std::vector<std::string>& saves) {
    try {
        importWatchBurst(request, saves);
        return statusAfterOutput(ExitStatus::success);
    } catch (const std::exception&) {
        // The prefix is written out because there is no CLI::App here from which commandPrefix
        // could take the command's name.
        return statusOfFailure(std::current_exception(), "watch: ");
    }
}

void reportUsageError(const std::string& what) {
    // The name is printed with %s from data(), so programName has to end in a null character, as a
    // string literal does.
    std::fprintf(stderr, "%s: %s; see %s --help\n", programName.data(), printable(what, LineEnds::kept).c_str(),
                 programName.data());
}

void reportFailure(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", programName.data(), printable(what, LineEnds::kept).c_str());
}

// Needs at least one argument after the program's name, because argv[1] is read without looking at
// argc. The call without arguments belongs to the viewer and must be sorted out before this one.
int runToolkit(int argc, char** argv) {
    holdEndingSignalsWhileWriting();
    CLI::App app("The modder's toolkit for Mokkalith 2's sprites; with no arguments, the viewer.",
                 std::string(programName));
    app.set_version_flag("--version", std::string(programName) + " " + std::string(mok2Version));
    // None is allowed as well as one, so that a line without a command parses and gets the
    // toolkit's own message further down instead of CLI11's.
    app.require_subcommand(0, 1);
    app.get_formatter()->label("Subcommands", "Commands");
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    // Has to come before the first word is looked up and before parsing, both of which need the
    // commands registered. The vector must live until the command has run, since its entries hold
    // the requests.
    const std::vector<RegisteredCommand> commands = registerCommands(app);
    app.footer(std::string(programName) + " COMMAND --help shows one command; " + std::string(programName) +
               " with no arguments starts the viewer, and " + std::string(programName) +
               " --mod FILE [--mod FILE]... [GAME] the viewer showing the game with the mods over it.\n");

    const std::string first = argv[1];
    // A first word that is neither an option nor a command is reported here, by name, before CLI11
    // sees the line. An empty argument counts as such a word, and testing for it first keeps
    // front() off an empty string.
    if ((first.empty() || first.front() != '-') && !namesCommand(app, first)) {
        reportUsageError("no command named '" + first + "'");
        return exitCode(ExitStatus::usage);
    }

    try {
        // Besides filling in the request, this throws for --help and --version too. Those
        // exceptions derive from ParseError, so their handlers must stay ahead of its own, or
        // asking for help would end as a usage error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // Alone, --help shows every command's options; after a command, that command's.
        std::cout << app.help("", app.get_subcommands().empty() ? CLI::AppFormatMode::All : CLI::AppFormatMode::Normal);
        return statusAfterOutput(ExitStatus::success);
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n';
        return statusAfterOutput(ExitStatus::success);
    } catch (const CLI::ParseError& error) {
        reportUsageError(commandPrefix(app) + error.what());
        return exitCode(ExitStatus::usage);
    }

    // Reached when the line was parsed without complaint but named no command, which
    // require_subcommand(0, 1) lets through.
    if (app.get_subcommands().empty()) {
        reportUsageError("no command given");
        return exitCode(ExitStatus::usage);
    }
    try {
        ExitStatus status = ExitStatus::success;
        // At most one command can have been parsed, so at most one run is called and the status is
        // that command's own. The others still hold untouched requests.
        for (const RegisteredCommand& entry : commands) {
            if (entry.subcommand->parsed()) {
                status = entry.run();
            }
        }
        return statusAfterOutput(status);
    } catch (const std::exception&) {
        // Commands can find usage errors that no option check could see, and the prefix makes them
        // read like those found in parsing, for example "export: " and then the problem.
        return statusOfFailure(std::current_exception(), commandPrefix(app));
    }
}
