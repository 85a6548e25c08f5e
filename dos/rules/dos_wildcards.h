#pragma once
// DOS's wildcards: * and ? in a file name, matched the way DOS matches them.

#include <string_view>

// Whether `name` matches `pattern`, letter case aside. Name and extension
// (the part after the last dot) are matched apart, each as DOS pads it with
// blanks: ? stands for any one character or for the padding, so a trailing ?
// may match nothing; * fills the rest of its part with ?, so what follows it
// in that part is ignored. A pattern without a dot asks for no extension, and
// `*.*` matches every name. A name that begins with a dot is hidden, as DOS's
// hidden files are, and matches no pattern.
bool matchesDosWildcard(std::string_view pattern, std::string_view name);

// Whether the name holds * or ?.
bool hasDosWildcards(std::string_view name);
