// DIET's command line as DOS users type it: switches with - or /, any case,
// on either side of the file name.

#include <gtest/gtest.h>

#include <vector>

#include "dos/diet/command_line.h"

namespace diet {
namespace {

// Flattens a Request into one line so that a table row can state the whole result as a string. An
// action not matched by name prints as usage, and the link suffix appears only when the flag is
// set.
std::string describe(const Request& request) {
    const char* action = request.action == Action::Restore       ? "restore"
                         : request.action == Action::Compress    ? "compress"
                         : request.action == Action::ShowVersion ? "version"
                                                                 : "usage";
    return std::string(action) + " in=" + request.input + " out=" + request.output +
           (request.followLinksOut ? " following links" : "");
}

// Refusals come back in the same form with "error: " in front, so good and bad command lines share
// one table. Exceptions other than UsageError pass through and fail the test.
std::string parsed(const std::vector<std::string>& arguments) {
    try {
        return describe(parseCommandLine(arguments));
    } catch (const UsageError& error) {
        return std::string("error: ") + error.what();
    }
}

TEST(DietCommandLine, Forms) {
    struct Case {
        std::vector<std::string> arguments;
        // Empty fields are part of the check: "-h a" must drop the file name, while "-R a
        // --version" must keep the one already read.
        std::string expected;
    };
    // Without -R the action is compress. -O takes its name attached or as the next word, but not
    // when that word is a switch, so "-O -R s.m2" is an error and not an output called "-R". An
    // unknown word is refused after '-' but taken as a file after '/': compare -Rx with /rb. A
    // lone "-" is a file name too.
    const Case cases[] = {
        {{"-OSprites.m2", "-R", "Sprites.sqz"}, "restore in=Sprites.sqz out=Sprites.m2"},
        {{"-OSprites.sqz", "Sprites.m2"}, "compress in=Sprites.m2 out=Sprites.sqz"},
        {{"Sprites.sqz", "/ra", "/oOut.m2"}, "restore in=Sprites.sqz out=Out.m2"},
        {{"-r", "Sprites.sqz"}, "restore in=Sprites.sqz out="},
        {{"-RA", "-O", "out name.bin", "in.sqz"}, "restore in=in.sqz out=out name.bin"},
        {{"-B", "-Tc:\\temp", "-v", "data.txt"}, "compress in=data.txt out="},
        {{"/b", "data.txt", "-P", "/Z", "-zr"}, "compress in=data.txt out="},
        // An absolute path is a file, not a switch: only known switches start with '/'.
        {{"-R", "/tmp/Sprites.sqz"}, "restore in=/tmp/Sprites.sqz out="},
        {{"-O/tmp/o", "-R", "/h1.sqz"}, "restore in=/h1.sqz out=/tmp/o"},
        {{"-R", "/rb"}, "restore in=/rb out="},
        {{"/ozone/x.sqz", "-r"}, "restore in=/ozone/x.sqz out="},
        {{"-O/tmp/out.m2", "-R", "./Sprites.sqz"}, "restore in=./Sprites.sqz out=/tmp/out.m2"},
        // After "--" nothing is a switch.
        {{"-R", "--", "/ra"}, "restore in=/ra out="},
        {{"--", "-R"}, "compress in=-R out="},
        {{"-R", "--", "--"}, "restore in=-- out="},
        {{"-OName-With-Dashes", "-"}, "compress in=- out=Name-With-Dashes"},
        {{}, "usage in= out="},
        {{"/?"}, "usage in= out="},
        {{"-h", "a"}, "usage in= out="},
        {{"--help"}, "usage in= out="},
        {{"--version"}, "version in= out="},
        {{"-R", "a", "--version"}, "version in=a out="},
        {{"-Oout", "--follow-links", "-R", "a"}, "restore in=a out=out following links"},
        {{"-R", "--", "--follow-links"}, "restore in=--follow-links out="},
        // A '/' word that names something on disk is that thing, even where
        // it reads as a known switch (/tmp as -T "mp").
        {{"-R", "/tmp"}, "restore in=/tmp out="},
        {{"-O", "-R", "s.m2"}, "error: -O needs a file name"},
        {{"-O", "--", "s.m2"}, "error: -O needs a file name"},
        {{"-R"}, "error: no file given"},
        {{"-X", "a"}, "error: unknown switch -X"},
        {{"-Rx", "a"}, "error: unknown switch -Rx"},
        {{"a", "b"}, "error: only one file can be given (a, b)"},
        {{"a", "-O"}, "error: -O needs a file name"},
    };
    for (const Case& c : cases) {
        std::string joined;
        // Brackets keep word boundaries visible in a failure, as with the single argument "out
        // name.bin".
        for (const std::string& argument : c.arguments) joined += " [" + argument + "]";
        EXPECT_EQ(parsed(c.arguments), c.expected) << "diet" << joined;
    }
}

TEST(DietCommandLine, OutputDefaultsToTheInput) {
    Request request;
    request.input = "Sprites.sqz";
    // An empty output stands for no -O given, the bare "out=" of the table above, and then the
    // input path is the answer.
    EXPECT_EQ(outputPathOf(request), "Sprites.sqz");
    request.output = "Sprites.m2";
    EXPECT_EQ(outputPathOf(request), "Sprites.m2");
}

}  // namespace
}  // namespace diet
