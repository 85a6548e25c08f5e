// The saves a watch counts, from the kernel's events as editors cause them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/commands/save_tracker.h"

namespace {

using ::testing::ElementsAreArray;

// One event and the file it is about; a case feeds its steps to the tracker in the order listed.
struct Step {
    FileEvent event;
    const char* name;
};

TEST(SaveTracker, EachWayOfSavingCountsOnceAndOnlyWhenComplete) {
    using enum FileEvent;
    // `complete` and `whole` part ways in "made, nothing written yet": a file that was created but
    // not written does not hold back the saves, yet it keeps the set from being whole.
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> saves;
        bool complete;
        bool whole;  // every file closed or renamed into place since it was made or written
    } cases[] = {
        {"written in place", {{modified, "a"}, {modified, "a"}, {closedAfterWriting, "a"}}, {"a"}, true, true},
        {"written to a temporary, renamed over",
         {{created, "a.tmp"}, {modified, "a.tmp"}, {closedAfterWriting, "a.tmp"}, {removed, "a.tmp"}, {movedIn, "a"}},
         {"a"},
         true,
         true},
        {"deleted and made again",
         {{removed, "a"}, {created, "a"}, {modified, "a"}, {closedAfterWriting, "a"}},
         {"a"},
         true,
         true},
        {"made empty", {{created, "a"}, {closedAfterWriting, "a"}}, {"a"}, true, true},
        {"made, nothing written yet", {{movedIn, "a"}, {created, "b"}}, {"a"}, true, false},
        {"still being written", {{created, "a"}, {modified, "a"}}, {}, false, false},
        {"one done, one still being written",
         {{modified, "a"}, {closedAfterWriting, "a"}, {modified, "b"}},
         {"a"},
         false,
         false},
        {"opened for writing, closed unwritten", {{closedAfterWriting, "a"}}, {}, true, true},
        {"saved twice, in one burst",
         {{modified, "a"}, {closedAfterWriting, "a"}, {movedIn, "b"}, {modified, "a"}, {closedAfterWriting, "a"}},
         {"b", "a"},
         true,
         true},
        {"saved, then deleted", {{movedIn, "a"}, {removed, "a"}}, {}, true, true},
        {"half-written, then deleted", {{modified, "a"}, {removed, "a"}}, {}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveTracker tracker;
        for (const Step& step : c.steps) {
            noteFileEvent(tracker, step.event, step.name);
        }
        // Both questions come before takeSaves, which removes the saves it returns.
        EXPECT_EQ(savesComplete(tracker), c.complete);
        EXPECT_EQ(savesWhole(tracker), c.whole);
        // The order is that of each file's latest save. In "saved twice, in one burst" a is saved,
        // then b, then a again, so the list is b, a, with a named once.
        EXPECT_THAT(takeSaves(tracker), ElementsAreArray(c.saves));
        EXPECT_TRUE(takeSaves(tracker).empty()) << "a save is taken once";
    }
}

// Taking the finished saves must not forget that b was modified. A close without a write before it
// counts for nothing, as the case "opened for writing, closed unwritten" shows, so b's save would
// be lost if takeSaves cleared everything.
TEST(SaveTracker, AFileStillBeingWrittenStaysForItsClose) {
    SaveTracker tracker;
    noteFileEvent(tracker, FileEvent::movedIn, "a");
    noteFileEvent(tracker, FileEvent::modified, "b");
    EXPECT_THAT(takeSaves(tracker), ElementsAreArray({"a"}));
    noteFileEvent(tracker, FileEvent::closedAfterWriting, "b");
    EXPECT_TRUE(savesComplete(tracker));
    EXPECT_THAT(takeSaves(tracker), ElementsAreArray({"b"}));
}

}  // namespace
