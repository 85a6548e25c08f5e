// Reads an Aseprite file with an independent parser (ase-parser, from the
// project's package lock) and prints what it found as JSON, for the tests to
// hold against the files they build and against the toolkit's own reader:
// node ase_parse.js MODULES FILE
'use strict';
const fs = require('fs');
const path = require('path');

const [modules, file] = process.argv.slice(2);
const Aseprite = require(path.join(modules, 'ase-parser'));
const ase = new Aseprite(fs.readFileSync(file), path.basename(file));
ase.parse();
const palette = ase.palette ? ase.palette.colors.map((c) => [c.red, c.green, c.blue, c.alpha]) : [];
console.log(JSON.stringify({
    width: ase.width,
    height: ase.height,
    depth: ase.colorDepth,
    transparentIndex: ase.paletteIndex,
    palette,
    layers: ase.layers.map((l) => ({name: l.name, visible: l.flags.visible, background: l.flags.background,
                                    type: l.type, childLevel: l.layerChildLevel, blendMode: l.blendMode,
                                    opacity: l.opacity})),
    frames: ase.frames.map((f) => ({
        durationMs: f.frameDuration,
        cels: f.cels.map((c) => ({layer: c.layerIndex, x: c.xpos, y: c.ypos, opacity: c.opacity, width: c.w,
                                  height: c.h, link: c.link === undefined ? null : c.link,
                                  pixels: c.rawCelData ? Array.from(c.rawCelData) : []})),
    })),
}));
