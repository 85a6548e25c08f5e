// Packs the pictures of a folder into one sheet with the real spritesmith
// (from the project's package lock) and writes its atlas in one of the forms
// its users save: node smith_sheet.js MODULES OUT.json FORM FOLDER
// FORM is "result" (its own coordinates and properties) or a template of
// spritesheet-templates (json, json_array, json_texture), each sprite named
// as the build tasks around spritesmith name it: its file's name, sans extension.
'use strict';
const fs = require('fs');
const path = require('path');

const [modules, out, form, folder] = process.argv.slice(2);
const Spritesmith = require(path.join(modules, 'spritesmith'));
const templater = require(path.join(modules, 'spritesheet-templates'));

const src = fs.readdirSync(folder).sort().map((name) => path.join(folder, name));
const picture = path.basename(out, path.extname(out)) + '.png';
Spritesmith.run({src, padding: 2, algorithm: 'binary-tree'}, (error, result) => {
    if (error) {
        console.error('packing failed:', error);
        process.exit(1);
    }
    fs.writeFileSync(path.join(path.dirname(out), picture), result.image);
    let text;
    if (form === 'result') {
        text = JSON.stringify({coordinates: result.coordinates, properties: result.properties}, null, 2);
    } else {
        const sprites = Object.entries(result.coordinates).map(([file, place]) =>
            Object.assign({name: path.basename(file, path.extname(file)), source_image: file}, place));
        const spritesheet = {width: result.properties.width, height: result.properties.height, image: picture};
        text = templater({sprites, spritesheet}, {format: form});
    }
    fs.writeFileSync(out, text);
});
