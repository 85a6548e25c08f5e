#pragma once
// One sprite's rectangle on a sheet, apart from the atlas's JSON so that the
// atlas reader's users do not compile the JSON library.

struct SheetFrame {
    int sprite = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
