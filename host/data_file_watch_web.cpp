#include "host/data_file_watch.h"

#include <emscripten.h>

// In the page the files live in the page's own memory, where only the page
// changes them: it says so when its import has replaced one.

namespace {

std::vector<std::string> watchedNames;

EM_JS(bool, pageTakeFileChange, (const char* name), { return Module.page.takeFileChange(UTF8ToString(name)); });

}  // namespace

void startDataFileWatch(std::vector<std::string> names) { watchedNames = std::move(names); }

void stopDataFileWatch() { watchedNames.clear(); }

std::vector<bool> takeDataFileChanges() {
    std::vector<bool> changed;
    for (const std::string& name : watchedNames) {
        changed.push_back(pageTakeFileChange(name.c_str()));
    }
    return changed;
}
